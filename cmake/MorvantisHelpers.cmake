# Build helpers shared by every layer. Sources are picked up from the package folder so that adding a
# file to a package never means touching a list elsewhere.

set(MORVANTIS_WARNINGS -Wall -Wextra -Wpedantic -Werror -Wno-deprecated-declarations)

# GCC 12 reports overflows and overlapping copies inside std::string and QStringBuilder code it has
# inlined at -O2 and above, where none can happen (GCC bugs 105329 and 105651), and the payload of a
# std::optional<QString> passed by value as possibly uninitialised (GCC bug 80635). Optimised builds show
# them without failing; debug builds keep every warning an error.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    list(APPEND MORVANTIS_WARNINGS "$<$<NOT:$<CONFIG:Debug>>:-Wno-error=stringop-overflow>"
         "$<$<NOT:$<CONFIG:Debug>>:-Wno-error=restrict>" "$<$<NOT:$<CONFIG:Debug>>:-Wno-error=maybe-uninitialized>")
endif()

if(MORVANTIS_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    # A sanitised test executable carries some 250 MB of debug information; compressed, the whole build
    # fits the disk of a small machine.
    add_link_options(-fsanitize=address,undefined -Wl,--compress-debug-sections=zlib)
endif()

# Every package is linked statically into the program and into each test executable, so nothing of
# ours is looked up by the dynamic loader: symbols stay hidden, and the compiler may call them directly.
# The precompiled headers are built with the same flags, as GCC requires.
function(morvantis_target_defaults target)
    set_target_properties(${target} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
    target_compile_options(${target} PRIVATE ${MORVANTIS_WARNINGS})
    target_compile_definitions(${target} PRIVATE QT_NO_CAST_FROM_ASCII QT_NO_KEYWORDS
        QT_NO_URL_CAST_FROM_STRING QT_USE_QSTRINGBUILDER)
endfunction()

option(MORVANTIS_UNITY_BUILD "Compile each library's sources in batches of one translation unit" ON)

# The shared header sets are precompiled once each, by a one-line object library, and every target of the
# same kind reuses that result instead of precompiling its own copy. The header is named through an include
# folder, not by its absolute path: CMake writes the name into the generated precompiled header, and an
# absolute path there makes every object of a clone in another folder miss the compiler cache.
# <pie> marks the set used by executables: GCC only accepts a precompiled header built with the same
# position-independence flag, and executables are compiled with -fPIE where libraries use -fPIC.
function(morvantis_add_pch_donor name header pie)
    set(stub ${CMAKE_BINARY_DIR}/pch_donors/${name}.cpp)
    if(NOT EXISTS ${stub})
        file(WRITE ${stub} "// Carries a shared precompiled header; compiles to nothing.\n")
    endif()
    add_library(${name} OBJECT ${stub})
    set_target_properties(${name} PROPERTIES AUTOMOC OFF)
    morvantis_target_defaults(${name})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/cmake)
    target_link_libraries(${name} PRIVATE ${ARGN})
    target_precompile_headers(${name} PRIVATE <${header}>)
    if(pie)
        set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
        target_compile_options(${name} PRIVATE -fPIE)
    endif()
endfunction()

function(morvantis_add_pch_donors)
    morvantis_add_pch_donor(morvantis_pch_core pch_core.h OFF Qt6::Core QCoro6::Core)
    morvantis_add_pch_donor(morvantis_pch_widgets pch_widgets.h OFF Qt6::Core Qt6::Gui Qt6::Widgets QCoro6::Core)
    morvantis_add_pch_donor(morvantis_pch_tests pch_tests.h ON Qt6::Core QCoro6::Core nlohmann_json::nlohmann_json)
endfunction()

function(morvantis_reuse_pch target donor)
    set_target_properties(${target} PROPERTIES PRECOMPILE_HEADERS_REUSE_FROM ${donor})
endfunction()

# Compiles a target's sources in batches: most of each file's compile time is spent on the headers it
# shares with its neighbours. File-scope names must therefore be unique within a target. The batch files
# include their sources by paths relative to the checkout, not absolute ones as CMake's own unity build
# writes them, so that a clone in another folder compiles the same text and hits the compiler cache.
function(morvantis_unity target)
    if(NOT MORVANTIS_UNITY_BUILD)
        return()
    endif()
    get_target_property(sources ${target} SOURCES)
    set(files)
    foreach(source IN LISTS sources)
        if(source MATCHES "\\.cpp$" AND NOT source MATCHES "^\\$<")
            get_filename_component(path ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
            list(APPEND files ${path})
        endif()
    endforeach()
    list(SORT files)
    list(LENGTH files count)
    get_target_property(automoc ${target} AUTOMOC)
    # A single file is worth a batch only to take the moc output in.
    if(count EQUAL 0 OR (count EQUAL 1 AND NOT automoc))
        return()
    endif()
    set(batches)
    set(content "")
    set(in_batch 0)
    set(index 0)
    foreach(path IN LISTS files)
        file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${path})
        string(APPEND content "#include \"${relative}\"\n")
        math(EXPR in_batch "${in_batch} + 1")
        if(in_batch EQUAL 16)
            morvantis_write_unity_batch(${target} ${index} "${content}" batch)
            list(APPEND batches ${batch})
            set(content "")
            set(in_batch 0)
            math(EXPR index "${index} + 1")
        endif()
    endforeach()
    # The moc output joins the last batch instead of compiling as a translation unit of its own: on its
    # own it pays for the whole precompiled header once more for little code. Autogen runs before any
    # source of the target compiles, so the file exists when the batch needs it.
    if(automoc)
        string(APPEND content "#include \"${target}_autogen/mocs_compilation.cpp\"\n")
        set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/mocs_compilation.cpp
            TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
        target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR})
        set(in_batch 1)
    endif()
    if(in_batch GREATER 0)
        morvantis_write_unity_batch(${target} ${index} "${content}" batch)
        list(APPEND batches ${batch})
    endif()
    set_source_files_properties(${files} PROPERTIES HEADER_FILE_ONLY ON)
    target_sources(${target} PRIVATE ${batches})
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
    # Types from anonymous namespaces of one batch used as members of another file's types are fine
    # here: the batch is one file only for the compiler.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
endfunction()

# Writes a batch only when its text changed, so that a new configure run rebuilds nothing.
function(morvantis_write_unity_batch target index content out)
    set(path ${CMAKE_CURRENT_BINARY_DIR}/unity/${target}_${index}.cpp)
    set(previous "")
    if(EXISTS ${path})
        file(READ ${path} previous)
    endif()
    if(NOT previous STREQUAL content)
        file(WRITE ${path} "${content}")
    endif()
    set(${out} ${path} PARENT_SCOPE)
endfunction()

# Precompiles one of the shared header sets for <target> on its own, for targets whose flags differ from
# every shared set.
function(morvantis_precompile target header)
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake)
    target_precompile_headers(${target} PRIVATE <${header}> ${ARGN})
endfunction()

# Reruns moc for <target> whenever its globbed source list changes. The moc step's dependency file only
# lists the headers it saw last time, so without this a new or moved Q_OBJECT header is never compiled by
# moc in an existing build folder and the link fails on its missing vtable. Removing the step's output
# when the list changed makes Ninja run it again.
function(morvantis_moc_follows_sources target sources)
    list(SORT sources)
    string(REPLACE ";" "\n" listing "${sources}")
    set(list_file ${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/${target}_sources.txt)
    set(previous "")
    if(EXISTS ${list_file})
        file(READ ${list_file} previous)
    endif()
    if(NOT previous STREQUAL listing)
        file(WRITE ${list_file} "${listing}")
        file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
    endif()
endfunction()

# Resources compiled into a static library are never asked for by name, so the linker would leave their
# object out of the executables. Each user of <target> names the resource's init function as undefined,
# which pulls the object in, and with it the static initializer that registers the resource.
function(morvantis_keep_resources target)
    foreach(source IN LISTS ARGN)
        if(source MATCHES "\\.qrc$")
            get_filename_component(resource ${source} NAME_WE)
            string(MAKE_C_IDENTIFIER ${resource} resource)
            set(function qInitResources_${resource})
            string(LENGTH ${function} length)
            target_link_options(${target} INTERFACE "LINKER:--undefined=_Z${length}${function}v")
        endif()
    endforeach()
endfunction()

# morvantis_add_library(<name> [WIDGETS] [DIRS <folders>...] [LINKS <targets>...])
# One static library per package, built from every source below DIRS (default: the package folder), and
# linked into the program and the tests that use it: one target per package keeps each package's include
# paths and dependencies, while the program loads none of our code as a shared object of its own.
# Packages below the widgets never see a widget include path: only WIDGETS libraries link Qt Widgets,
# so `#include <QWidget>` fails to compile in the lower layers.
function(morvantis_add_library name)
    cmake_parse_arguments(ARG "WIDGETS" "" "LINKS;DIRS;EXCLUDE_DIRS" ${ARGN})
    if(NOT ARG_DIRS)
        set(ARG_DIRS ${CMAKE_CURRENT_SOURCE_DIR})
    endif()
    set(sources)
    foreach(dir IN LISTS ARG_DIRS)
        get_filename_component(dir ${dir} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
        file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h ${dir}/*.qrc)
        list(APPEND sources ${found})
    endforeach()
    # A subfolder that is a library of its own.
    foreach(dir IN LISTS ARG_EXCLUDE_DIRS)
        get_filename_component(dir ${dir} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
        list(FILTER sources EXCLUDE REGEX "^${dir}/")
    endforeach()
    add_library(${name} STATIC ${sources})
    morvantis_keep_resources(${name} ${sources})
    morvantis_moc_follows_sources(${name} "${sources}")
    morvantis_target_defaults(${name})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC Qt6::Core QCoro6::Core ${ARG_LINKS})
    if(ARG_WIDGETS)
        target_link_libraries(${name} PUBLIC Qt6::Gui Qt6::Widgets)
        morvantis_reuse_pch(${name} morvantis_pch_widgets)
    else()
        morvantis_reuse_pch(${name} morvantis_pch_core)
    endif()
    morvantis_unity(${name})
endfunction()

# morvantis_add_module(<name> SOURCES <files>... [LINKS <targets>...])
# A shared object the program loads the first time a page needs it (core/modules/module_loader.h), so
# that the heavy libraries it links are not loaded at every start. It lands beside the executables,
# where the loader looks for it, and links no package of ours: what it shares with the program passes
# through plain functions with C linkage declared in header-only files. A package whose code loads a
# module depends on it, so every executable that links the package finds it built.
function(morvantis_add_module name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
    add_library(${name} MODULE ${ARG_SOURCES})
    morvantis_target_defaults(${name})
    set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PRIVATE Qt6::Core ${ARG_LINKS})
    # A module with an undefined symbol would load and then fail when the symbol is first called.
    target_link_options(${name} PRIVATE -Wl,--no-undefined)
    # A module's entry points have C names, so that the program finds them by name, but they take and return
    # C++ types: both sides are this program, built by one compiler, and never called from C.
    target_compile_options(${name} PRIVATE $<$<CXX_COMPILER_ID:Clang>:-Wno-return-type-c-linkage>)
endfunction()

# Settings every test shares: headless, in the German locale and the Berlin time zone.
function(morvantis_register_test name label timeout)
    add_test(NAME ${name} COMMAND ${ARGN})
    set_tests_properties(${name} PROPERTIES
        LABELS ${label}
        TIMEOUT ${timeout}
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LANG=de_DE.UTF-8;LC_ALL=de_DE.UTF-8;TZ=Europe/Berlin;MORVANTIS_TEST=1;ASAN_OPTIONS=detect_leaks=1;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp;UBSAN_OPTIONS=print_stacktrace=1")
    # A benchmark measures frame times, and a whole-program test waits on real timers and sockets: each
    # runs while no other test loads the machine.
    if(label STREQUAL "benchmark" OR label STREQUAL "app")
        set_tests_properties(${name} PROPERTIES RUN_SERIAL ON)
    endif()
    # The whole program runs on a screen of the size it is made for, where its dialogs must fit.
    if(label STREQUAL "app")
        set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT "MORVANTIS_TEST_SCREEN=1280x720")
    endif()
    # Benchmarks report their figures, never fail on them; scripts/test prints the files afterwards.
    if(label STREQUAL "benchmark")
        set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT
            "MORVANTIS_BENCHMARK_FIGURES=${CMAKE_BINARY_DIR}/benchmark-figures/${name}.txt")
    endif()
endfunction()

function(morvantis_test_executable name)
    add_executable(${name} ${ARGN})
    morvantis_target_defaults(${name})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    morvantis_reuse_pch(${name} morvantis_pch_tests)
    # The generated moc collection includes only moc output; the shared header would only slow it down.
    set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/mocs_compilation.cpp
        PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()

# morvantis_add_test(<name> SOURCES <files>... LINKS <targets>... [LABEL <label>] [TIMEOUT <s>] [ARGS <arguments>...])
# A QtTest class run headless. Sources that register their class with MORVANTIS_TEST (support/test_main.h)
# join one executable per test folder, so that a folder links once instead of once per class; ctest still
# runs every class on its own ("-class Name", then ARGS: a benchmark runs with "-iterations 1" so that ctest
# only checks that it works), under <name>. Tests with their own main stay executables of their own.
function(morvantis_add_test name)
    cmake_parse_arguments(ARG "" "LABEL;TIMEOUT" "SOURCES;LINKS;ARGS" ${ARGN})
    if(NOT ARG_LABEL)
        set(ARG_LABEL unit)
    endif()
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 120)
    endif()
    set(classes)
    foreach(source IN LISTS ARG_SOURCES)
        get_filename_component(path ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
        file(STRINGS ${path} found REGEX "^MORVANTIS_(GUILESS_)?TEST\\([A-Za-z0-9_]+\\)")
        foreach(line IN LISTS found)
            string(REGEX REPLACE "^MORVANTIS_(GUILESS_)?TEST\\(([A-Za-z0-9_]+)\\).*" "\\2" class "${line}")
            list(APPEND classes ${class})
        endforeach()
    endforeach()
    if(NOT classes)
        morvantis_test_executable(${name} ${ARG_SOURCES})
        target_link_libraries(${name} PRIVATE morvantis_qt_test ${ARG_LINKS})
        morvantis_register_test(${name} ${ARG_LABEL} ${ARG_TIMEOUT} ${name} ${ARG_ARGS})
        return()
    endif()

    morvantis_join_test_group(group SOURCES ${ARG_SOURCES} LINKS ${ARG_LINKS})
    list(LENGTH classes count)
    foreach(class IN LISTS classes)
        set(test_name ${name})
        if(count GREATER 1)
            set(test_name ${name}.${class})
        endif()
        morvantis_register_test(${test_name} ${ARG_LABEL} ${ARG_TIMEOUT} ${group} -class ${class} ${ARG_ARGS})
    endforeach()
endfunction()

# Adds sources and the libraries they need to the test folder's one executable; <out> names it.
function(morvantis_join_test_group out)
    cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
    string(REPLACE "/" "_" folder ${folder})
    set(${out} ${folder}_tests PARENT_SCOPE)
    get_directory_property(started MORVANTIS_TEST_GROUP_STARTED)
    if(NOT started)
        set_directory_properties(PROPERTIES MORVANTIS_TEST_GROUP_STARTED ON)
        cmake_language(DEFER CALL morvantis_finish_test_group)
    endif()
    foreach(source IN LISTS ARG_SOURCES)
        get_filename_component(path ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
        set_property(DIRECTORY APPEND PROPERTY MORVANTIS_TEST_GROUP_SOURCES ${path})
    endforeach()
    set_property(DIRECTORY APPEND PROPERTY MORVANTIS_TEST_GROUP_LINKS ${ARG_LINKS})
endfunction()

# morvantis_add_gallery(SOURCES <files>... LINKS <targets>...)
# A gallery draws a folder's pages offscreen into PNG files for people to look at. Its source registers
# itself with MORVANTIS_GALLERY (support/test_main.h) and joins the folder's test executable instead of
# becoming a program of its own: it compiles in the tests' batches, which already instantiate most of what
# it uses, and is built with them so that it never rots; ctest never runs it. Run it as
# `<folder>_tests -gallery <name> [output folder]`.
#
# A gallery drawn through support/widget_gallery.h is also a test, gallery_fit.<name>: it runs with
# "-fit" and fails when a dialog it draws does not fit a 1280×720 screen with its title and buttons.
function(morvantis_add_gallery)
    cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
    morvantis_join_test_group(group SOURCES ${ARG_SOURCES} LINKS ${ARG_LINKS})
    foreach(source IN LISTS ARG_SOURCES)
        get_filename_component(path ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
        file(STRINGS ${path} drawn REGEX "gallery::run\\(")
        file(STRINGS ${path} found REGEX "^MORVANTIS_GALLERY\\([A-Za-z0-9_]+,")
        if(NOT drawn)
            continue()
        endif()
        foreach(line IN LISTS found)
            string(REGEX REPLACE "^MORVANTIS_GALLERY\\(([A-Za-z0-9_]+),.*" "\\1" gallery "${line}")
            morvantis_register_test(gallery_fit.${gallery} unit 300 ${group} -gallery ${gallery} -fit)
        endforeach()
    endforeach()
endfunction()

# Runs at the end of a test folder (deferred), once every test of the folder has added its sources.
function(morvantis_finish_test_group)
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
    string(REPLACE "/" "_" folder ${folder})
    set(group ${folder}_tests)
    get_directory_property(sources MORVANTIS_TEST_GROUP_SOURCES)
    get_directory_property(links MORVANTIS_TEST_GROUP_LINKS)
    list(REMOVE_DUPLICATES sources)
    list(REMOVE_DUPLICATES links)
    morvantis_test_executable(${group} ${sources} $<TARGET_OBJECTS:morvantis_test_runner>)
    target_link_libraries(${group} PRIVATE morvantis_qt_test Qt6::Widgets ${links})
    # Test files spend most of their compile time on the same repository and test-backend headers.
    morvantis_unity(${group})
endfunction()

# morvantis_add_feature(<feature> [BLOC_LINKS <targets>...] [UI_LINKS <targets>...])
# A feature is two libraries: morvantis_<feature>_blocs from blocs/ (no widgets) and
# morvantis_<feature>_ui from screens/ and dialogs/ (widgets, links the blocs).
function(morvantis_add_feature feature)
    cmake_parse_arguments(ARG "" "" "BLOC_LINKS;UI_LINKS" ${ARGN})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/blocs)
        morvantis_add_library(morvantis_${feature}_blocs DIRS blocs LINKS ${ARG_BLOC_LINKS})
        list(APPEND ARG_UI_LINKS morvantis_${feature}_blocs)
    endif()
    set(ui_dirs)
    foreach(dir screens dialogs widgets)
        if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir})
            list(APPEND ui_dirs ${dir})
        endif()
    endforeach()
    if(ui_dirs)
        morvantis_add_library(morvantis_${feature}_ui WIDGETS DIRS ${ui_dirs} LINKS ${ARG_UI_LINKS})
    endif()
endfunction()

# Adds every folder matching the glob patterns that holds a CMakeLists.txt, so that packages and
# their test folders are found without a central list. Such folders never add sub-folders themselves.
function(morvantis_add_subdirectories_with_lists)
    set(lists)
    foreach(pattern IN LISTS ARGN)
        file(GLOB found CONFIGURE_DEPENDS ${pattern}/CMakeLists.txt)
        list(APPEND lists ${found})
    endforeach()
    list(SORT lists)
    foreach(list_file IN LISTS lists)
        get_filename_component(sub ${list_file} DIRECTORY)
        add_subdirectory(${sub})
    endforeach()
endfunction()

# Points every target's automoc at a wrapper that leaves every include folder outside this project out of
# moc's search path (see the wrapper). Called once after every target is defined.
function(morvantis_moc_reads_project_headers_only)
    get_target_property(MORVANTIS_REAL_MOC Qt6::moc IMPORTED_LOCATION)
    set(wrapper ${CMAKE_BINARY_DIR}/moc_project_headers_only)
    configure_file(${PROJECT_SOURCE_DIR}/cmake/moc_project_headers_only.sh.in ${wrapper} @ONLY
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    set(dirs ${PROJECT_SOURCE_DIR})
    while(dirs)
        list(POP_FRONT dirs dir)
        get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
        list(APPEND dirs ${subdirs})
        get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
        foreach(target IN LISTS targets)
            get_target_property(automoc ${target} AUTOMOC)
            if(automoc)
                set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE ${wrapper})
            endif()
        endforeach()
    endwhile()
endfunction()
