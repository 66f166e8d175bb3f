# Every third-party library comes from the distribution; nothing is vendored.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(GTest REQUIRED)
find_package(fmt REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(CLI11 CONFIG REQUIRED)
find_package(glm REQUIRED)

pkg_check_modules(LUA REQUIRED IMPORTED_TARGET lua5.3-c++)
# The interpreter is linked in: calls between the binding and the VM are then
# direct calls rather than calls through a shared library's jump table, which
# is a measurable share of a call from a script into a described member.
# With shared project libraries the interpreter is shared too: an archive linked
# into several shared objects would give each its own copy of the VM's globals.
add_library(qm_lua INTERFACE)
target_include_directories(qm_lua INTERFACE ${LUA_INCLUDE_DIRS})
if(QM_SHARED_LIBS)
  target_link_libraries(qm_lua INTERFACE PkgConfig::LUA)
else()
  find_library(QM_LUA_ARCHIVE NAMES liblua5.3-c++.a HINTS ${LUA_LIBRARY_DIRS} REQUIRED)
  target_link_libraries(qm_lua INTERFACE ${QM_LUA_ARCHIVE} m ${CMAKE_DL_LIBS})
endif()
pkg_check_modules(LPEG REQUIRED IMPORTED_TARGET lua5.3-lpeg)
# The "pb" module builds message types from descriptor sets; its tests check bytes against protoc.
pkg_check_modules(PROTOBUF REQUIRED IMPORTED_TARGET protobuf)
find_program(QM_PROTOC protoc REQUIRED)

# File services: gzip, zip archives (libzip's own CMake file is broken: use pkg-config), MD5, XML.
find_package(ZLIB REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(pugixml REQUIRED)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
if(QM_BENCH)
  find_package(benchmark REQUIRED)
endif()

# HTTP: libcurl's multi interface.
find_package(CURL REQUIRED)

# Sockets and WebSocket: header-only Asio and Beast.
find_package(Boost 1.81 REQUIRED CONFIG)

# Screen: images (stb), glyphs (FreeType), the window (SDL2), and drawing
# through OpenGL ES 3 (EGL headless, SDL's GL context in a window).
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(EGL REQUIRED IMPORTED_TARGET egl)
pkg_check_modules(GLESV2 REQUIRED IMPORTED_TARGET glesv2)
# Sound output: the mixer library plays the engine's own mix on the sound device.
pkg_check_modules(SDL2_MIXER REQUIRED IMPORTED_TARGET SDL2_mixer)
# The sound library under SDL on Linux, for its error handler only.
pkg_check_modules(ALSA REQUIRED IMPORTED_TARGET alsa)
# Ray casts and triggers: the collision parts of the 3D and the 2D physics libraries.
find_path(QM_BULLET_INCLUDE btBulletCollisionCommon.h PATH_SUFFIXES bullet REQUIRED)
find_library(QM_BULLET_COLLISION BulletCollision REQUIRED)
find_library(QM_BULLET_MATHS LinearMath REQUIRED)
add_library(qm_bullet INTERFACE)
target_include_directories(qm_bullet SYSTEM INTERFACE ${QM_BULLET_INCLUDE})
target_link_libraries(qm_bullet INTERFACE ${QM_BULLET_COLLISION} ${QM_BULLET_MATHS})
find_package(box2d REQUIRED)

# Sounds: Ogg Vorbis decoding (stb); the tests make their Ogg files with the reference encoder.
pkg_check_modules(VORBISENC REQUIRED IMPORTED_TARGET vorbisenc vorbis ogg)
if(NOT TARGET PkgConfig::STB)
  pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
endif()
# Patterns of the pack table.
pkg_check_modules(RE2 REQUIRED IMPORTED_TARGET re2)
