# Fuzz targets of the sample host's readers (built by the `fuzz` preset only). The readers call the
# window system's code pages and the class library's conversions and data packets.
set(rebar_host_dir ${CMAKE_CURRENT_LIST_DIR})
project_fuzz_platform()
set(rebar_host_reader_sources ${rebar_host_dir}/BuildingModel.cpp ${PROJECT_SOURCE_DIR}/hosts/common/SafeWrite.cpp)
add_project_fuzzer(model_reader_fuzz
    SOURCES ${rebar_host_dir}/BuildingModel_fuzz.cpp ${rebar_host_reader_sources}
    SEEDS ${rebar_host_dir}/fuzz-seeds/model)
target_link_libraries(model_reader_fuzz PRIVATE fuzz_platform)
add_project_fuzzer(user_data_fuzz
    SOURCES ${rebar_host_dir}/UserData_fuzz.cpp ${rebar_host_reader_sources}
    SEEDS ${rebar_host_dir}/fuzz-seeds/userdata)
target_link_libraries(user_data_fuzz PRIVATE fuzz_platform)
