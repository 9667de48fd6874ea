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

# The whole scene build: the scene library, Rebarscope's geometry and model, the host and its picture,
# built here once more with clang over the instrumented window system and class library.
file(GLOB fuzz_scene_sources ${PROJECT_SOURCE_DIR}/platform/glscene/*.cpp ${PROJECT_SOURCE_DIR}/rebarscope/geometry/*.cpp
     ${PROJECT_SOURCE_DIR}/rebarscope/model/*.cpp ${rebar_host_dir}/*.cpp ${rebar_host_dir}/picture/*.cpp)
list(FILTER fuzz_scene_sources EXCLUDE REGEX "_(test|fuzz)\\.cpp$")
add_library(fuzz_scene STATIC ${fuzz_scene_sources} ${PROJECT_SOURCE_DIR}/hosts/common/SafeWrite.cpp)
target_compile_options(fuzz_scene PRIVATE -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -g -O1)
target_link_libraries(fuzz_scene PUBLIC fuzz_platform)
add_project_fuzzer(scene_build_fuzz SOURCES ${rebar_host_dir}/SceneBuild_fuzz.cpp SEEDS ${rebar_host_dir}/fuzz-seeds/scene)
target_compile_definitions(scene_build_fuzz PRIVATE FUZZ_BASE_MODEL="${rebar_host_dir}/fuzz-seeds/model/storey.json")
target_link_libraries(scene_build_fuzz PRIVATE fuzz_scene)
