# The Windows build, cross-built with cmake/mingw-w64.cmake and tested under Wine.

# One static .exe that needs only the system's DLLs.
set(CMAKE_EXE_LINKER_FLAGS "${CMAKE_EXE_LINKER_FLAGS} -static -static-libgcc -static-libstdc++")
# Unicode Win32 calls and no min/max macros from windows.h.
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00)

# GoogleTest from Debian's source package (googletest), built for Windows.
set(QUILLON_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources to build for Windows")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${QUILLON_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
foreach(library gtest gmock gtest_main)
    if(NOT TARGET GTest::${library})  # newer GoogleTest makes these itself
        add_library(GTest::${library} ALIAS ${library})
    endif()
endforeach()

# The native Linux build whose catalog-server the database tests start (Wine runs Unix programs
# it is asked to start), and the private Wine prefix and ODBC driver list of this build folder.
set(QUILLON_NATIVE_BUILD_DIR "" CACHE PATH "The Linux build folder with bin/catalog-server")
set(QUILLON_FREETDS_DRIVER /usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so)
configure_file(${CMAKE_CURRENT_LIST_DIR}/windows/odbcinst.ini.in ${CMAKE_BINARY_DIR}/odbc/odbcinst.ini
               @ONLY)
# Every test of this build: the private driver list, and the Linux build's catalog-server.
set(QUILLON_TEST_ENVIRONMENT
    ODBCSYSINI=${CMAKE_BINARY_DIR}/odbc
    QUILLON_NATIVE_CATALOG_SERVER=${QUILLON_NATIVE_BUILD_DIR}/bin/catalog-server)
