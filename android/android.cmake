# The Android build, included from the one `if(ANDROID)` block of the top CMakeLists.txt
# (docs/android.md). A phone has no distribution packages: every library is built from the
# pinned sources tools/android/fetch_sources.sh puts in android/third_party, and the targets the
# desktop gets from pkg-config are made from them under the same names, so src/ builds unchanged.
# The game becomes libmain.so, which SDL's Java activity loads and starts.
set(APEX_THIRD_PARTY ${PROJECT_SOURCE_DIR}/android/third_party CACHE PATH "pinned library sources for Android")
foreach(dep SDL SDL_mixer bullet3 recastnavigation sqlite stb json)
  if(NOT EXISTS ${APEX_THIRD_PARTY}/${dep})
    message(FATAL_ERROR "Android: ${APEX_THIRD_PARTY}/${dep} is missing; run tools/android/fetch_sources.sh")
  endif()
endforeach()

# Tests and benchmarks run on the desktop; the phone gets the game only.
set(APEX_BUILD_TESTS OFF CACHE BOOL "" FORCE)
set(APEX_BUILD_BENCH OFF CACHE BOOL "" FORCE)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
# Smaller code, and pages that also load on 16 KB-page devices.
add_compile_options(-ffunction-sections -fdata-sections)
add_link_options(-Wl,--gc-sections -Wl,-z,max-page-size=16384)

# SDL is the one shared library beside the game: its Java side binds to libSDL2.so.
set(SDL_SHARED ON CACHE BOOL "" FORCE)
set(SDL_STATIC OFF CACHE BOOL "" FORCE)
set(SDL_TEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${APEX_THIRD_PARTY}/SDL ${CMAKE_BINARY_DIR}/third_party/SDL EXCLUDE_FROM_ALL)

# Everything else is linked into libmain.so.
set(BUILD_SHARED_LIBS OFF CACHE BOOL "" FORCE)

# SDL_mixer with what the game plays: Ogg Vorbis (stb_vorbis, built in) and WAV.
set(SDL2MIXER_SAMPLES OFF CACHE BOOL "" FORCE)
set(SDL2MIXER_INSTALL OFF CACHE BOOL "" FORCE)
set(SDL2MIXER_VORBIS STB CACHE STRING "" FORCE)
foreach(off OPUS FLAC MOD MIDI MP3 WAVPACK CMD)
  set(SDL2MIXER_${off} OFF CACHE BOOL "" FORCE)
endforeach()
add_subdirectory(${APEX_THIRD_PARTY}/SDL_mixer ${CMAKE_BINARY_DIR}/third_party/SDL_mixer EXCLUDE_FROM_ALL)

# Bullet: the rigid-body and collision libraries only.
foreach(off BUILD_BULLET3 BUILD_BULLET2_DEMOS BUILD_CPU_DEMOS BUILD_OPENGL3_DEMOS BUILD_EXTRAS BUILD_UNIT_TESTS BUILD_PYBULLET
            INSTALL_LIBS USE_DOUBLE_PRECISION)
  set(${off} OFF CACHE BOOL "" FORCE)
endforeach()
add_subdirectory(${APEX_THIRD_PARTY}/bullet3 ${CMAKE_BINARY_DIR}/third_party/bullet3 EXCLUDE_FROM_ALL)

foreach(off RECASTNAVIGATION_DEMO RECASTNAVIGATION_TESTS RECASTNAVIGATION_EXAMPLES)
  set(${off} OFF CACHE BOOL "" FORCE)
endforeach()
add_subdirectory(${APEX_THIRD_PARTY}/recastnavigation ${CMAKE_BINARY_DIR}/third_party/recastnavigation EXCLUDE_FROM_ALL)
# src/platform/nav looks these up with find_path / find_library; set, they are not searched.
set(RECAST_INCLUDE_DIR ${APEX_THIRD_PARTY}/recastnavigation/Recast/Include)
set(RECAST_LIB Recast)
set(DETOUR_LIB Detour)

add_library(apex_sqlite3 STATIC ${APEX_THIRD_PARTY}/sqlite/sqlite3.c)
target_include_directories(apex_sqlite3 PUBLIC ${APEX_THIRD_PARTY}/sqlite)
target_compile_definitions(apex_sqlite3 PRIVATE SQLITE_OMIT_LOAD_EXTENSION SQLITE_THREADSAFE=1)

# The desktop links Debian's libstb; here the implementations are compiled once.
add_library(apex_stb STATIC ${PROJECT_SOURCE_DIR}/android/jni/stb_impl.c)
target_include_directories(apex_stb PUBLIC ${APEX_THIRD_PARTY}/stb)

include(FetchContent)
FetchContent_Declare(nlohmann_json SOURCE_DIR ${APEX_THIRD_PARTY}/json OVERRIDE_FIND_PACKAGE)
FetchContent_MakeAvailable(nlohmann_json)

# The names src/ links, as the desktop's pkg-config would give them.
function(apex_android_target name)
  add_library(PkgConfig::${name} INTERFACE IMPORTED GLOBAL)
  set_property(TARGET PkgConfig::${name} PROPERTY INTERFACE_LINK_LIBRARIES ${ARGN})
endfunction()
apex_android_target(SDL2 SDL2::SDL2)
apex_android_target(SDL2MIXER SDL2_mixer::SDL2_mixer-static)
apex_android_target(EPOXY GLESv3)  # the phone's own GLES 3; gl_device.cpp includes GLES3/gl3.h
apex_android_target(STB apex_stb)
apex_android_target(SQLITE3 apex_sqlite3)
apex_android_target(BULLET BulletDynamics BulletCollision LinearMath)
set_property(TARGET PkgConfig::BULLET PROPERTY INTERFACE_INCLUDE_DIRECTORIES ${APEX_THIRD_PARTY}/bullet3/src)

# find_package(PkgConfig) and pkg_check_modules() resolve to the targets above, never to the
# build machine's own packages.
file(WRITE ${CMAKE_FIND_PACKAGE_REDIRECTS_DIR}/pkgconfig-config.cmake [=[
set(PkgConfig_FOUND TRUE)
set(PKG_CONFIG_FOUND TRUE)
function(pkg_check_modules prefix)
  if(NOT TARGET PkgConfig::${prefix})
    message(FATAL_ERROR "Android: pkg_check_modules(${prefix}) has no source-built stand-in; add PkgConfig::${prefix} to android/android.cmake")
  endif()
  set(${prefix}_FOUND TRUE PARENT_SCOPE)
endfunction()
]=])

# After the whole tree is read: the game as libmain.so (SDL_main is its entry, see
# src/platform/app/main_entry_private.h). The desktop executable is left out of the phone's build.
function(apex_android_main)
  add_library(main SHARED ${PROJECT_SOURCE_DIR}/src/main.cpp)
  apex_link_all(main)
  target_link_libraries(main PRIVATE android log)
  set_target_properties(apexdrift PROPERTIES EXCLUDE_FROM_ALL TRUE)
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL apex_android_main)
