# Every library here is a Debian 12 package listed in scripts/install-deps.
set(THREADS_PREFER_PTHREAD_FLAG ON)
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(fmt REQUIRED)
find_package(ICU REQUIRED COMPONENTS uc i18n data)
find_package(OpenSSL REQUIRED)
find_package(CURL REQUIRED)
find_package(ZLIB REQUIRED)
find_package(BZip2 REQUIRED)
find_package(LibLZMA REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(GTest REQUIRED)
pkg_check_modules(ZSTD REQUIRED IMPORTED_TARGET libzstd)
pkg_check_modules(HARFBUZZ REQUIRED IMPORTED_TARGET harfbuzz)
# The embedded-font saves subset fonts with HarfBuzz's subsetter (same package, libharfbuzz-dev).
pkg_check_modules(HARFBUZZ_SUBSET REQUIRED IMPORTED_TARGET harfbuzz-subset)

# libbacktrace ships with GCC's own files (libgcc-12-dev): backtrace.h and libbacktrace.a.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libbacktrace.a
                OUTPUT_VARIABLE ONDREL_LIBBACKTRACE OUTPUT_STRIP_TRAILING_WHITESPACE)
add_library(ondrel_backtrace INTERFACE)
if(EXISTS "${ONDREL_LIBBACKTRACE}")
  target_link_libraries(ondrel_backtrace INTERFACE "${ONDREL_LIBBACKTRACE}")
  target_compile_definitions(ondrel_backtrace INTERFACE ONDREL_HAVE_LIBBACKTRACE=1)
endif()

# Picture decoding of the word processor (the size of a pasted picture, and pictures stored as
# PNG): libpng, libjpeg-turbo, giflib, libwebp and libtiff.
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(GIF REQUIRED)
find_package(TIFF REQUIRED)
pkg_check_modules(WEBP REQUIRED IMPORTED_TARGET libwebp)

# Mail account passwords: the desktop's Secret Service through libsecret (never a file of ours).
# Only its headers and libraries: its pkg-config flags add -pthread (_REENTRANT), which would
# keep every dependent target from using the precompiled headers.
pkg_check_modules(LIBSECRET REQUIRED libsecret-1)
add_library(ondrel_libsecret INTERFACE)
target_include_directories(ondrel_libsecret SYSTEM INTERFACE ${LIBSECRET_INCLUDE_DIRS})
target_link_libraries(ondrel_libsecret INTERFACE ${LIBSECRET_LINK_LIBRARIES})

# The desktop tray icon: a StatusNotifierItem and its dbusmenu exported over GDBus.
pkg_check_modules(GIO REQUIRED gio-2.0)
add_library(ondrel_gio INTERFACE)
target_include_directories(ondrel_gio SYSTEM INTERFACE ${GIO_INCLUDE_DIRS})
target_link_libraries(ondrel_gio INTERFACE ${GIO_LINK_LIBRARIES})

# Mail messages: GMime parses received mail (charsets, encoded words, groups, malformed input) and
# builds outgoing MIME trees; gumbo parses HTML bodies for their text rendering. Headers and
# libraries only, for the same reason as libsecret above.
pkg_check_modules(GMIME REQUIRED gmime-3.0)
add_library(ondrel_gmime INTERFACE)
target_include_directories(ondrel_gmime SYSTEM INTERFACE ${GMIME_INCLUDE_DIRS})
target_link_libraries(ondrel_gmime INTERFACE ${GMIME_LINK_LIBRARIES})
pkg_check_modules(GUMBO REQUIRED gumbo)
add_library(ondrel_gumbo INTERFACE)
target_include_directories(ondrel_gumbo SYSTEM INTERFACE ${GUMBO_INCLUDE_DIRS})
target_link_libraries(ondrel_gumbo INTERFACE ${GUMBO_LINK_LIBRARIES})

# Markdown files of the word processor: md4c's CommonMark parser (tables, strikethrough, task lists).
pkg_check_modules(MD4C REQUIRED IMPORTED_TARGET md4c)

# Update packages: minisign signatures (Ed25519 over a BLAKE2b-512 prehash) checked with libsodium.
pkg_check_modules(SODIUM REQUIRED libsodium)
add_library(ondrel_sodium INTERFACE)
target_include_directories(ondrel_sodium SYSTEM INTERFACE ${SODIUM_INCLUDE_DIRS})
target_link_libraries(ondrel_sodium INTERFACE ${SODIUM_LINK_LIBRARIES})
