# The Windows build, cross-built with cmake/mingw-w64.cmake and tested under Wine.

# Resource scripts (icons, pictures, the manifest) for windres; the pictures and the program's
# icon are drawn from their SVG sources (found here, before any folder that uses it).
enable_language(RC)
find_program(QUILLON_RSVG_CONVERT rsvg-convert REQUIRED)

# Unicode Win32 calls and no min/max macros from windows.h.
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00)

# GoogleTest from Debian's source package (googletest), built for Windows.
add_subdirectory(${CMAKE_CURRENT_LIST_DIR}/googletest ${CMAKE_BINARY_DIR}/googletest)
foreach(library gtest gmock gtest_main)
    if(NOT TARGET GTest::${library})  # newer GoogleTest makes these itself
        add_library(GTest::${library} ALIAS ${library})
    endif()
endforeach()

# The native Linux build whose catalog-server the database tests start (Wine runs Unix programs
# it is asked to start), and the private Wine prefix and ODBC driver list of this build folder.
set(QUILLON_LINUX_BUILD_DIR ${CMAKE_SOURCE_DIR}/build CACHE PATH
    "The Linux build folder with bin/catalog-server")
set(QUILLON_FREETDS_DRIVER /usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so)
configure_file(${CMAKE_CURRENT_LIST_DIR}/windows/odbcinst.ini.in ${CMAKE_BINARY_DIR}/odbc/odbcinst.ini
               @ONLY)
# Every test of this build: the private driver list, and the Linux build's catalog-server.
set(QUILLON_TEST_ENVIRONMENT
    ODBCSYSINI=${CMAKE_BINARY_DIR}/odbc
    QUILLON_ODBC_STAND_IN=FreeTDS
    QUILLON_NATIVE_CATALOG_SERVER=${QUILLON_LINUX_BUILD_DIR}/bin/catalog-server)

# The Wine prefix is made before the first test program runs: listing a program's tests at build
# time then takes a fraction of a second instead of waiting for Wine to set itself up.
set(QUILLON_WINE_PREFIX_READY ${CMAKE_BINARY_DIR}/wine-prefix/.quillon-prefix-ready)
add_custom_command(OUTPUT ${QUILLON_WINE_PREFIX_READY}
    COMMAND ${CMAKE_SOURCE_DIR}/scripts/wine-run.sh --prefix=${CMAKE_BINARY_DIR}/wine-prefix --init
    COMMENT "Making the Wine prefix of this build folder")
add_custom_target(quillon_wine_prefix DEPENDS ${QUILLON_WINE_PREFIX_READY})
