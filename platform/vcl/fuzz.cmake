# Fuzz targets of the class library (built by the `fuzz` preset only).
set(vcl_dir ${CMAKE_CURRENT_LIST_DIR})
add_project_fuzzer(datapacket_fuzz
    SOURCES ${vcl_dir}/DataPacket_fuzz.cpp ${vcl_dir}/DataPacket.cpp ${vcl_dir}/DBClient.cpp ${vcl_dir}/SysUtils.cpp
    SEEDS ${vcl_dir}/fuzz-seeds/datapacket)
add_project_fuzzer(richtext_fuzz
    SOURCES ${vcl_dir}/RichText_fuzz.cpp ${vcl_dir}/RichText.cpp
    SEEDS ${vcl_dir}/fuzz-seeds/richtext)
