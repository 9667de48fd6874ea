# One function makes a folder into a target: its *.cpp files (tests excepted) become a static library
# named NAME, its *_test.cpp files one test program NAME_tests registered with CTest.
#
#   add_project_library(NAME [GBK] [DEPS target...] [TEST_DEPS target...])
#
# GBK: the folder's 8-bit literals are GBK bytes in the program (Rebarscope's text encoding).

function(project_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()

function(add_project_library name)
    cmake_parse_arguments(ARG "GBK" "" "DEPS;TEST_DEPS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    list(FILTER sources EXCLUDE REGEX "_test\\.cpp$")
    file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)

    if(sources)
        add_library(${name} STATIC ${sources})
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
