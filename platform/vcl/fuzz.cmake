# Fuzz targets of the class library (built by the `fuzz` preset only).
set(vcl_dir ${CMAKE_CURRENT_LIST_DIR})
project_fuzz_platform()
add_project_fuzzer(datapacket_fuzz SOURCES ${vcl_dir}/DataPacket_fuzz.cpp SEEDS ${vcl_dir}/fuzz-seeds/datapacket)
target_link_libraries(datapacket_fuzz PRIVATE fuzz_platform)
add_project_fuzzer(richtext_fuzz
    SOURCES ${vcl_dir}/RichText_fuzz.cpp ${vcl_dir}/RichText.cpp
    SEEDS ${vcl_dir}/fuzz-seeds/richtext)
