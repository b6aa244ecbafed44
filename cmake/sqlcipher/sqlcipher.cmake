# quillon_sqlcipher: SQLite with SQLCipher's encryption, for the keyed record store.
#
# Linux: Debian's libsqlcipher, found with pkg-config.
# Windows: Debian has no SQLCipher for mingw, so the build makes one, a static library from
# Debian's own source package of the same release (the source is fetched once into
# <build>/sqlcipher; delete that folder to fetch again), with Windows' CNG as the crypto provider
# (src/platform/store/sqlcipher_cng.cpp), so a program needs no crypto DLL.
if(TARGET quillon_sqlcipher)
    return()
endif()

if(NOT WIN32)
    pkg_check_modules(SQLCIPHER REQUIRED IMPORTED_TARGET sqlcipher)
    add_library(quillon_sqlcipher INTERFACE)
    target_link_libraries(quillon_sqlcipher INTERFACE PkgConfig::SQLCIPHER)
    target_compile_definitions(quillon_sqlcipher INTERFACE SQLITE_HAS_CODEC)
    return()
endif()

set(sqlcipher_dir ${CMAKE_BINARY_DIR}/sqlcipher)
set(sqlcipher_tools ${CMAKE_CURRENT_LIST_DIR})

# Fetches and prepares the source once; the script does nothing when the folder holds it, so it
# has no dependencies that could make it run again.
add_custom_command(
    OUTPUT ${sqlcipher_dir}/sqlite3.c ${sqlcipher_dir}/sqlite3.h ${sqlcipher_dir}/sqlcipher.h
    COMMAND ${sqlcipher_tools}/prepare-source.sh ${sqlcipher_dir}
    COMMENT "SQLCipher: Debian's source package, fetched and made into one source file"
    VERBATIM)
add_custom_command(
    OUTPUT ${sqlcipher_dir}/sqlite3-cng.c
    COMMAND ${CMAKE_COMMAND} -DIN=${sqlcipher_dir}/sqlite3.c -DOUT=${sqlcipher_dir}/sqlite3-cng.c
            -P ${sqlcipher_tools}/add-cng-provider.cmake
    DEPENDS ${sqlcipher_dir}/sqlite3.c ${sqlcipher_tools}/add-cng-provider.cmake
    COMMENT "SQLCipher: choosing the CNG crypto provider"
    VERBATIM)

add_library(quillon_sqlcipher STATIC
    ${sqlcipher_dir}/sqlite3-cng.c
    ${sqlcipher_dir}/sqlite3.h
    ${CMAKE_SOURCE_DIR}/src/platform/store/sqlcipher_cng.cpp
)
target_include_directories(quillon_sqlcipher PUBLIC ${sqlcipher_dir})
target_compile_definitions(quillon_sqlcipher
    PUBLIC SQLITE_HAS_CODEC
    # As Debian builds it where files or their safety are concerned: temporary tables in memory
    # (SQLCipher's advice: decrypted pages never reach a temporary file), deleted content
    # overwritten, safe for threads.
    PRIVATE SQLCIPHER_CRYPTO_CNG SQLITE_TEMP_STORE=2 SQLITE_SECURE_DELETE SQLITE_THREADSAFE=1
            SQLITE_OMIT_LOAD_EXTENSION)
target_link_libraries(quillon_sqlcipher PUBLIC bcrypt)
# SQLite's own source is not held to our warning flags.
set_source_files_properties(${sqlcipher_dir}/sqlite3-cng.c PROPERTIES COMPILE_OPTIONS -w)
