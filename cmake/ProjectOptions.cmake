# One interface target carries the language level, the warnings and the sanitizer flags for
# every target of the project, so no target can quietly build with less.
add_library(wz_options INTERFACE)
target_compile_features(wz_options INTERFACE cxx_std_20)
target_compile_options(wz_options INTERFACE -Wall -Wextra -Wshadow -Wnon-virtual-dtor
                                            -Wold-style-cast -Wcast-align -Wunused -Woverloaded-virtual
                                            -Wformat=2)
target_compile_definitions(wz_options INTERFACE QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII
                                                QT_NO_URL_CAST_FROM_STRING QT_NO_CAST_FROM_BYTEARRAY
                                                QT_STRICT_ITERATORS)

# Warnings are errors where we control the compiler (the test command turns this on); a user's
# or a packager's newer compiler may warn about things ours does not, and must still build.
option(WZ_WERROR "Treat compiler warnings as errors" OFF)
if(WZ_WERROR)
  target_compile_options(wz_options INTERFACE -Werror)
endif()

# GCC 12 reports -Warray-bounds, -Wrestrict and -Wstringop-overflow inside libstdc++'s own
# string and vector code once it is inlined at -O2 (known false positives of that release);
# they say nothing about our code, so they stay off there.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(wz_options INTERFACE -Wno-array-bounds -Wno-restrict
                                              -Wno-stringop-overflow)
endif()

option(WZ_SANITIZE "Build with address and undefined-behaviour sanitizers" OFF)
if(WZ_SANITIZE)
  target_compile_options(wz_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                                              -fno-sanitize-recover=undefined)
  target_link_options(wz_options INTERFACE -fsanitize=address,undefined)
endif()

# wz_screens(): adds the calling subsystem's screens/ folder, except in the core-only build.
macro(wz_screens)
  if(NOT WZ_CORE_ONLY AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/screens/CMakeLists.txt)
    add_subdirectory(screens)
  endif()
endmacro()

# wz_library(NAME DIR PUBLIC_DEPS...): a static library of every .cpp in DIR; a layer that has
# no sources yet is an interface library, so the rest still configures.
function(wz_library name dir)
  file(GLOB srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARGN} PRIVATE wz_options)
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARGN})
  endif()
endfunction()
