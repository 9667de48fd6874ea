# Fuzz targets of the window system (built by the `fuzz` preset only).
set(win32_dir ${CMAKE_CURRENT_LIST_DIR})
project_fuzz_platform()
add_project_fuzzer(bmp_fuzz SOURCES ${win32_dir}/BmpFile_fuzz.cpp SEEDS ${win32_dir}/fuzz-seeds/bmp)
target_link_libraries(bmp_fuzz PRIVATE fuzz_platform)
