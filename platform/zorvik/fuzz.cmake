# Fuzz targets of the core library (built by the `fuzz` preset only).
set(zorvik_dir ${CMAKE_CURRENT_LIST_DIR})
add_project_fuzzer(block_fuzz
    SOURCES ${zorvik_dir}/Block_fuzz.cpp ${zorvik_dir}/Block.cpp ${zorvik_dir}/ByteForm.cpp
            ${zorvik_dir}/Streamio.cpp ${zorvik_dir}/AString.cpp
    SEEDS ${zorvik_dir}/fuzz-seeds/block)
