# cmake -DIN=sqlite3.c -DOUT=sqlite3-cng.c -P add-cng-provider.cmake
#
# SQLCipher 3.4 chooses its crypto provider at compile time, by one of the defines
# SQLCIPHER_CRYPTO_CC (CommonCrypto), _LIBTOMCRYPT or _OPENSSL, in two places:
# - crypto.h takes OpenSSL when none of the three is defined;
# - sqlcipher_activate() (crypto_impl.c) has one #if branch per provider, each calling that
#   provider's setup function, and an #error when none is chosen.
# The Windows build adds a fourth define, SQLCIPHER_CRYPTO_CNG: crypto.h no longer falls back to
# OpenSSL when it is defined, and sqlcipher_activate() gets a branch that calls
# sqlcipher_cng_setup() (src/platform/store/sqlcipher_cng.cpp). Nothing else of the source is
# changed. A source in which either place looks different stops the build here, rather than
# building without a provider.
set(fallback_anchor "   && !defined (SQLCIPHER_CRYPTO_OPENSSL)\n#define SQLCIPHER_CRYPTO_OPENSSL")
set(fallback_edit "   && !defined (SQLCIPHER_CRYPTO_OPENSSL) \\
   && !defined (SQLCIPHER_CRYPTO_CNG)
#define SQLCIPHER_CRYPTO_OPENSSL")
set(choice_anchor "#else\n#error \"NO DEFAULT SQLCIPHER CRYPTO PROVIDER DEFINED\"")
set(choice_edit "#elif defined (SQLCIPHER_CRYPTO_CNG)
    extern int sqlcipher_cng_setup(sqlcipher_provider *p);
    sqlcipher_cng_setup(p);
${choice_anchor}")

file(READ "${IN}" source)
foreach(place IN ITEMS fallback choice)
    string(FIND "${source}" "${${place}_anchor}" first)
    string(FIND "${source}" "${${place}_anchor}" last REVERSE)
    if(first EQUAL -1 OR NOT first EQUAL last)
        message(FATAL_ERROR "${IN}: SQLCipher's crypto provider ${place} was not found once; "
                            "cmake/sqlcipher/add-cng-provider.cmake needs updating")
    endif()
    string(REPLACE "${${place}_anchor}" "${${place}_edit}" source "${source}")
endforeach()
file(WRITE "${OUT}.tmp" "${source}")
file(RENAME "${OUT}.tmp" "${OUT}")
