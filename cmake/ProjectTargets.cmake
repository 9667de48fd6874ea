# One function makes a folder into a target: its *.cpp files (tests excepted) become a static library
# named NAME, its *_test.cpp files one test program NAME_tests registered with CTest.
#
#   add_project_library(NAME [GBK] [SHARED] [DEPS target...] [TEST_DEPS target...])
#
# GBK: the folder's 8-bit literals are GBK bytes in the program (Rebarscope's text encoding).
# SHARED: a shared library instead, for the layers a host program and a library it loads must share (one
# window system, one class library); everything else is static and position-independent.
#
# Fuzz targets (libFuzzer, clang only) live beside the code as NAME_fuzz.cpp and are declared in the
# folder's fuzz.cmake with add_project_fuzzer; they are built only by the `fuzz` preset, which builds
# nothing else (clang cannot produce GBK literals, so the regular targets stay with g++).
#
#   add_project_fuzzer(NAME SOURCES file... SEEDS folder [SECONDS n])

option(PROJECT_FUZZ "Build and run only the libFuzzer targets (needs clang)" OFF)
set(PROJECT_FUZZ_SECONDS 20 CACHE STRING "How long ctest runs each fuzz target")

function(project_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()

function(add_project_library name)
    cmake_parse_arguments(ARG "GBK;SHARED" "" "DEPS;TEST_DEPS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    list(FILTER sources EXCLUDE REGEX "_(test|fuzz)\\.cpp$")
    file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)

    if(sources)
        if(ARG_SHARED)
            add_library(${name} SHARED ${sources})
        else()
            add_library(${name} STATIC ${sources})
        endif()
        target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
        target_link_libraries(${name} PUBLIC ${ARG_DEPS})
        project_warnings(${name})
        if(ARG_GBK)
            target_compile_options(${name} PRIVATE -fexec-charset=GBK)
        endif()
    else()
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
        target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    endif()

    if(tests)
        add_executable(${name}_tests ${tests})
        target_link_libraries(${name}_tests PRIVATE ${name} ${ARG_TEST_DEPS} GTest::gtest GTest::gmock
                              GTest::gtest_main)
        project_warnings(${name}_tests)
        if(ARG_GBK)
            target_compile_options(${name}_tests PRIVATE -fexec-charset=GBK)
        endif()
        gtest_discover_tests(${name}_tests DISCOVERY_TIMEOUT 120
                             PROPERTIES ENVIRONMENT "PROJECT_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
    endif()
endfunction()

function(add_project_fuzzer name)
    cmake_parse_arguments(ARG "" "SEEDS;SECONDS" "SOURCES" ${ARGN})
    if(NOT ARG_SECONDS)
        set(ARG_SECONDS ${PROJECT_FUZZ_SECONDS})
    endif()
    set(sanitizers -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_executable(${name} ${ARG_SOURCES})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
    target_compile_options(${name} PRIVATE ${sanitizers} -g -O1)
    target_link_options(${name} PRIVATE ${sanitizers})
    project_warnings(${name})
    # New inputs go to the build folder's corpus; the seeds in the source tree are only read.
    set(corpus ${CMAKE_BINARY_DIR}/corpus/${name})
    file(MAKE_DIRECTORY ${corpus})
    add_test(NAME ${name} COMMAND ${name} -max_total_time=${ARG_SECONDS} -timeout=10 -rss_limit_mb=2048
                                  -print_final_stats=1 ${corpus} ${ARG_SEEDS})
    set_tests_properties(${name} PROPERTIES TIMEOUT 300)
endfunction()

# The window system and the class library built once more with clang and the fuzzer's instrumentation, for
# fuzz targets whose code calls into them (the `fuzz` preset only). Any fuzz.cmake may ask for it; the
# first call makes the target fuzz_platform.
function(project_fuzz_platform)
    if(TARGET fuzz_platform)
        return()
    endif()
    foreach(lib egl gl glu libpng pixman-1 cairo freetype2 fontconfig)
        string(MAKE_C_IDENTIFIER "FUZZ_${lib}" prefix)
        pkg_check_modules(${prefix} REQUIRED IMPORTED_TARGET ${lib})
        list(APPEND libs PkgConfig::${prefix})
    endforeach()
    file(GLOB sources ${PROJECT_SOURCE_DIR}/platform/win32/*.cpp ${PROJECT_SOURCE_DIR}/platform/vcl/*.cpp)
    list(FILTER sources EXCLUDE REGEX "_(test|fuzz)\\.cpp$")
    add_library(fuzz_platform STATIC ${sources})
    target_include_directories(fuzz_platform PUBLIC ${PROJECT_SOURCE_DIR})
    target_compile_options(fuzz_platform PRIVATE -fsanitize=fuzzer-no-link,address,undefined
                                                 -fno-omit-frame-pointer -g -O1)
    target_link_libraries(fuzz_platform PUBLIC ${libs})
endfunction()
