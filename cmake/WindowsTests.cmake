# The Windows halves of the rooms below the interface and their tests, cross-built with MinGW-w64
# (cmake/mingw-w64-x86_64.cmake) and run under Wine by scripts/test-windows.sh. No SDL, no toolkit:
# base, platform, engine, remote, model and the painting layer without FreeType (the GDI rasteriser
# stands for it), each with the test program of its room.

# Only the library headers: /usr/include as a whole would bring the C library's headers in place
# of MinGW's. fmt is used header-only; libcurl's header for the declarations of its URL reader.
set(windows_headers ${CMAKE_BINARY_DIR}/windows-include)
file(MAKE_DIRECTORY ${windows_headers})
foreach(link fmt nlohmann x86_64-linux-gnu/curl)
  get_filename_component(leaf ${link} NAME)
  if(NOT EXISTS ${windows_headers}/${leaf})
    file(CREATE_LINK /usr/include/${link} ${windows_headers}/${leaf} SYMBOLIC)
  endif()
endforeach()
include_directories(SYSTEM ${windows_headers})
add_compile_definitions(FMT_HEADER_ONLY)
# GCC 12 warns of overlapping copies inside std::string's operator+ where there are none.
add_compile_options(-Wno-restrict)
find_package(Threads REQUIRED)

# GoogleTest from Debian's sources, built by the same compiler.
set(QUORVANE_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources")
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
add_subdirectory(${QUORVANE_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)

# Each library sees only the headers of its room and those to its left (cmake/RoomIncludes.cmake).
include(${CMAKE_SOURCE_DIR}/cmake/RoomIncludes.cmake)
function(quorvane_windows_library name)
  cmake_parse_arguments(L "" "" "SOURCES;LIBS" ${ARGN})
  string(REPLACE "quorvane_" "" room ${name})
  add_library(${name} STATIC ${L_SOURCES})
  target_link_libraries(${name} PUBLIC ${L_LIBS})
  quorvane_room_includes(${name} ${room})
endfunction()

quorvane_sources(BASE_SOURCES src/base/*.cpp)
quorvane_windows_library(quorvane_base SOURCES ${BASE_SOURCES})
quorvane_sources(PLATFORM_SOURCES src/platform/*.cpp)
quorvane_windows_library(quorvane_platform SOURCES ${PLATFORM_SOURCES} LIBS quorvane_base Threads::Threads)
quorvane_sources(ENGINE_SOURCES src/engine/*.cpp)
quorvane_windows_library(quorvane_engine SOURCES ${ENGINE_SOURCES} LIBS quorvane_platform)
quorvane_sources(REMOTE_SOURCES src/remote/*.cpp)
quorvane_windows_library(quorvane_remote SOURCES ${REMOTE_SOURCES} LIBS quorvane_engine)
quorvane_sources(MODEL_SOURCES src/model/*.cpp)
quorvane_windows_library(quorvane_model SOURCES ${MODEL_SOURCES} LIBS quorvane_remote)
# The font files and their FreeType side have no MinGW build here; the rest of the layer has.
quorvane_sources(PAINT_SOURCES paint/*.cpp paint/text/*.cpp)
list(FILTER PAINT_SOURCES EXCLUDE REGEX "/paint/text/fonts?\\.cpp$")
quorvane_windows_library(quorvane_paint SOURCES ${PAINT_SOURCES} LIBS Threads::Threads)

add_subdirectory(tests/windows)
