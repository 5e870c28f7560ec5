# Build helpers shared by every layer. Sources are picked up from the package folder so that adding a
# file to a package never means touching a list elsewhere.

set(MORVANTIS_WARNINGS -Wall -Wextra -Wpedantic -Werror -Wno-deprecated-declarations)

# GCC 12 reports overflows and overlapping copies inside std::string and QStringBuilder code it has
# inlined at -O2 and above, where none can happen (GCC bugs 105329 and 105651). Optimised builds show
# them without failing; debug builds keep every warning an error.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    list(APPEND MORVANTIS_WARNINGS "$<$<NOT:$<CONFIG:Debug>>:-Wno-error=stringop-overflow>"
         "$<$<NOT:$<CONFIG:Debug>>:-Wno-error=restrict>")
endif()

if(MORVANTIS_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

function(morvantis_target_defaults target)
    target_compile_options(${target} PRIVATE ${MORVANTIS_WARNINGS})
    target_compile_definitions(${target} PRIVATE QT_NO_CAST_FROM_ASCII QT_NO_KEYWORDS
        QT_NO_URL_CAST_FROM_STRING QT_USE_QSTRINGBUILDER)
endfunction()

# Precompiles one of the shared header sets for <target>. The header is named through an include folder, not
# by its absolute path: CMake writes the name into the generated precompiled header, and an absolute path
# there makes every object of a clone in another folder miss the compiler cache.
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

# morvantis_add_library(<name> [WIDGETS] [DIRS <folders>...] [LINKS <targets>...])
# One shared library per package, built from every source below DIRS (default: the package folder).
# Packages below the widgets never see a widget include path: only WIDGETS libraries link Qt Widgets,
# so `#include <QWidget>` fails to compile in the lower layers.
function(morvantis_add_library name)
    cmake_parse_arguments(ARG "WIDGETS" "" "LINKS;DIRS" ${ARGN})
    if(NOT ARG_DIRS)
        set(ARG_DIRS ${CMAKE_CURRENT_SOURCE_DIR})
    endif()
    set(sources)
    foreach(dir IN LISTS ARG_DIRS)
        get_filename_component(dir ${dir} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
        file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h ${dir}/*.qrc)
        list(APPEND sources ${found})
    endforeach()
    add_library(${name} SHARED ${sources})
    morvantis_moc_follows_sources(${name} "${sources}")
    morvantis_target_defaults(${name})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC Qt6::Core QCoro6::Core ${ARG_LINKS})
    if(ARG_WIDGETS)
        target_link_libraries(${name} PUBLIC Qt6::Gui Qt6::Widgets)
        morvantis_precompile(${name} pch_widgets.h)
    else()
        morvantis_precompile(${name} pch_core.h)
    endif()
endfunction()

# morvantis_add_test(<name> SOURCES <files>... LINKS <targets>... [LABEL <label>] [ARGS <arguments>...])
# A QtTest executable run headless, in the German locale and the Berlin time zone. ARGS are passed on
# the command line (a benchmark runs with "-iterations 1" so that ctest only checks that it works).
function(morvantis_add_test name)
    cmake_parse_arguments(ARG "" "LABEL;TIMEOUT" "SOURCES;LINKS;ARGS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    morvantis_target_defaults(${name})
    target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LINKS})
    if(NOT ARG_LABEL)
        set(ARG_LABEL unit)
    endif()
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 120)
    endif()
    add_test(NAME ${name} COMMAND ${name} ${ARG_ARGS})
    set_tests_properties(${name} PROPERTIES
        LABELS ${ARG_LABEL}
        TIMEOUT ${ARG_TIMEOUT}
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LANG=de_DE.UTF-8;LC_ALL=de_DE.UTF-8;TZ=Europe/Berlin;MORVANTIS_TEST=1;ASAN_OPTIONS=detect_leaks=1;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp;UBSAN_OPTIONS=print_stacktrace=1")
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
