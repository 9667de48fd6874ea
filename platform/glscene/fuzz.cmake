# Fuzz targets of the scene library's image readers (built by the `fuzz` preset only).
set(glscene_dir ${CMAKE_CURRENT_LIST_DIR})
pkg_check_modules(GLSCENE_FUZZ_JPEG REQUIRED IMPORTED_TARGET libjpeg)
add_project_fuzzer(jpeg_fuzz
    SOURCES ${glscene_dir}/GLJpegImage_fuzz.cpp ${glscene_dir}/GLJpegImage.cpp
    SEEDS ${glscene_dir}/fuzz-seeds/jpeg)
target_link_libraries(jpeg_fuzz PRIVATE PkgConfig::GLSCENE_FUZZ_JPEG)

# The actor's readers: meshes and animation lists.
foreach(reader MD2 MD3)
    string(TOLOWER ${reader} name)
    add_project_fuzzer(${name}_fuzz
        SOURCES ${glscene_dir}/GLActorMesh_fuzz.cpp ${glscene_dir}/GLFile${reader}.cpp
                ${glscene_dir}/GLActorFiles.cpp ${glscene_dir}/GLVectorGeometry.cpp
        SEEDS ${glscene_dir}/fuzz-seeds/${name})
    target_compile_definitions(${name}_fuzz PRIVATE ACTOR_MESH_READER=Read${reader})
endforeach()
add_project_fuzzer(actor_animations_fuzz
    SOURCES ${glscene_dir}/GLActorAnimations_fuzz.cpp ${glscene_dir}/GLActorFiles.cpp
    SEEDS ${glscene_dir}/fuzz-seeds/animations)
