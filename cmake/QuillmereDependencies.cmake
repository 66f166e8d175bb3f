# Every third-party library comes from the distribution; nothing is vendored.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(GTest REQUIRED)
find_package(fmt REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(CLI11 CONFIG REQUIRED)
find_package(glm REQUIRED)

pkg_check_modules(LUA REQUIRED IMPORTED_TARGET lua5.3-c++)
pkg_check_modules(LPEG REQUIRED IMPORTED_TARGET lua5.3-lpeg)

# File services: gzip, zip archives (libzip's own CMake file is broken: use pkg-config), MD5, XML.
find_package(ZLIB REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(pugixml REQUIRED)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
if(QM_BENCH)
  find_package(benchmark REQUIRED)
endif()

# Sockets and WebSocket: header-only Asio and Beast.
find_package(Boost 1.81 REQUIRED CONFIG)

# Patterns of the pack table.
pkg_check_modules(RE2 REQUIRED IMPORTED_TARGET re2)
