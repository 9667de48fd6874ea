# Fuzz targets of the platform's picture readers that the hosts hand files from outside to: icon files
# and PNG pictures (built by the `fuzz` preset only). They need the window system and the class library,
# built here once more with clang and the fuzzer's instrumentation.
set(host_common_dir ${CMAKE_CURRENT_LIST_DIR})
project_fuzz_platform()
add_project_fuzzer(icon_fuzz SOURCES ${host_common_dir}/Icon_fuzz.cpp SEEDS ${host_common_dir}/fuzz-seeds/icon)
target_link_libraries(icon_fuzz PRIVATE fuzz_platform)
add_project_fuzzer(png_fuzz SOURCES ${host_common_dir}/Png_fuzz.cpp SEEDS ${host_common_dir}/fuzz-seeds/png)
target_link_libraries(png_fuzz PRIVATE fuzz_platform)
