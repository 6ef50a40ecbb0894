include(GenerateExportHeader)

# kiv_add_library(<name> [NESTED] [DEPENDS <targets>...])
# A shared library made of every source in its folder and its subfolders. Its export macro is
# <NAME>_EXPORT from "<name>_export.h"; users include its headers as <name>/<Header>.h, so the
# folder's parent goes on the include path. A NESTED library keeps its classes in topic
# subfolders whose headers include each other as "<topic>/<Header>.h": its own folder is
# public too.
function(kiv_add_library name)
    cmake_parse_arguments(ARG "NESTED" "" "DEPENDS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/*.h
        ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc
        ${CMAKE_CURRENT_SOURCE_DIR}/*.ui)
    add_library(${name} SHARED ${sources})
    string(TOLOWER ${name} lower)
    string(TOUPPER ${name} upper)
    generate_export_header(${name}
        BASE_NAME ${upper}
        EXPORT_FILE_NAME ${CMAKE_CURRENT_BINARY_DIR}/export/${lower}_export.h)
    get_filename_component(parent ${CMAKE_CURRENT_SOURCE_DIR} DIRECTORY)
    if(ARG_NESTED)
        set(own PUBLIC)
    else()
        set(own PRIVATE)
    endif()
    target_include_directories(${name}
        PUBLIC ${parent} ${CMAKE_CURRENT_BINARY_DIR}/export
        ${own} ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
endfunction()

# kiv_add_test(<name> SOURCES <files>... [LIBS <targets>...])
# A QtTest executable run by ctest on the offscreen platform.
function(kiv_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE KivTestSupport Qt5::Test ${ARG_LIBS})
    add_test(NAME ${name} COMMAND ${name})
    kiv_test_environment(env ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 300)
endfunction()

# kiv_add_bench(<name> SOURCES <files>... [LIBS <targets>...])
# A Google Benchmark program over the shared main (bench/support). In the test tree ctest runs it
# once for a moment (KIV_BENCH_QUICK), so a benchmark that no longer builds or runs fails there.
function(kiv_add_bench name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE KivBenchMain ${ARG_LIBS})
    if(KIV_BUILD_TESTS)
        add_test(NAME ${name} COMMAND ${name})
        kiv_test_environment(env ${name})
        list(APPEND env "KIV_BENCH_QUICK=1")
        set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 300)
    endif()
endfunction()

# kiv_test_environment(<variable> <program>)
# What a program run by ctest needs: the offscreen platform, a home of its own in the build tree
# (what one program writes under its data and settings folders must not meet another program
# running beside it, nor another tree's run of the same program), and the sanitizers' settings.
function(kiv_test_environment variable program)
    set(home ${CMAKE_BINARY_DIR}/test-home/${program})
    file(MAKE_DIRECTORY ${home})
    set(env "QT_QPA_PLATFORM=offscreen" "HOME=${home}" "XDG_DATA_HOME=${home}/.local/share"
        "XDG_CONFIG_HOME=${home}/.config" "XDG_CACHE_HOME=${home}/.cache")
    if(KIV_SANITIZE)
        # Qt is built without frame pointers: the slow unwinder gives suppressions whole stacks.
        # It runs on every allocation, so keep the recorded stacks short: the frames the
        # suppressions name are near the top, and a full stack costs the widget tests 3x.
        list(APPEND env
            "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:fast_unwind_on_malloc=0:malloc_context_size=12"
            "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0"
            "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
    endif()
    set(${variable} "${env}" PARENT_SCOPE)
endfunction()
