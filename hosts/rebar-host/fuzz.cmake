# Fuzz targets of the sample host's readers (built by the `fuzz` preset only).
set(rebar_host_dir ${CMAKE_CURRENT_LIST_DIR})
set(rebar_host_reader_sources
    ${rebar_host_dir}/BuildingModel.cpp ${PROJECT_SOURCE_DIR}/hosts/common/SafeWrite.cpp
    ${PROJECT_SOURCE_DIR}/platform/win32/CodePage.cpp ${PROJECT_SOURCE_DIR}/platform/vcl/SysUtils.cpp
    ${PROJECT_SOURCE_DIR}/platform/vcl/DataPacket.cpp ${rebar_host_dir}/fuzz-support/LastError.cpp)
add_project_fuzzer(model_reader_fuzz
    SOURCES ${rebar_host_dir}/BuildingModel_fuzz.cpp ${rebar_host_reader_sources}
    SEEDS ${rebar_host_dir}/fuzz-seeds/model)
add_project_fuzzer(user_data_fuzz
    SOURCES ${rebar_host_dir}/UserData_fuzz.cpp ${rebar_host_reader_sources}
    SEEDS ${rebar_host_dir}/fuzz-seeds/userdata)
