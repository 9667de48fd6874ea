# Fuzz targets of the scene library's image readers (built by the `fuzz` preset only).
set(glscene_dir ${CMAKE_CURRENT_LIST_DIR})
pkg_check_modules(GLSCENE_FUZZ_JPEG REQUIRED IMPORTED_TARGET libjpeg)
add_project_fuzzer(jpeg_fuzz
    SOURCES ${glscene_dir}/GLJpegImage_fuzz.cpp ${glscene_dir}/GLJpegImage.cpp
    SEEDS ${glscene_dir}/fuzz-seeds/jpeg)
target_link_libraries(jpeg_fuzz PRIVATE PkgConfig::GLSCENE_FUZZ_JPEG)

# The BMP reader decodes through the window system's DIB code, so the window system comes along.
file(GLOB glscene_fuzz_win32 ${PROJECT_SOURCE_DIR}/platform/win32/*.cpp)
list(FILTER glscene_fuzz_win32 EXCLUDE REGEX "_(test|fuzz)\\.cpp$")
foreach(module egl gl glu libpng pixman-1 cairo freetype2 fontconfig)
    string(MAKE_C_IDENTIFIER ${module} id)
    pkg_check_modules(GLSCENE_FUZZ_${id} REQUIRED IMPORTED_TARGET ${module})
    list(APPEND glscene_fuzz_libs PkgConfig::GLSCENE_FUZZ_${id})
endforeach()
add_project_fuzzer(bmp_fuzz
    SOURCES ${glscene_dir}/GLBmpImage_fuzz.cpp ${glscene_dir}/GLBmpImage.cpp ${glscene_fuzz_win32}
    SEEDS ${glscene_dir}/fuzz-seeds/bmp)
target_link_libraries(bmp_fuzz PRIVATE ${glscene_fuzz_libs})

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
