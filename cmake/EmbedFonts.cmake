# Built-in fonts: the font files of Debian's font packages, turned into C++ sources at build time and
# linked into quorvane_paint, so that text is drawn on a machine without any of them installed.
set(QUORVANE_FONT_DIRS /usr/share/fonts/truetype /usr/share/fonts/TTF /usr/share/fonts)

# function | file | Debian package
set(QUORVANE_BUILTIN_FONTS
  "dejavu_sans|DejaVuSans.ttf|fonts-dejavu-core"
  "dejavu_sans_mono|DejaVuSansMono.ttf|fonts-dejavu-core"
  "symbola|Symbola_hint.ttf|fonts-symbola"
  "font_awesome|fontawesome-webfont.ttf|fonts-font-awesome")

add_executable(quorvane_embed_file ${CMAKE_SOURCE_DIR}/cmake/embed_file.cpp)

set(embedded_dir ${CMAKE_BINARY_DIR}/generated/fonts)
file(MAKE_DIRECTORY ${embedded_dir})
foreach(row IN LISTS QUORVANE_BUILTIN_FONTS)
  string(REPLACE "|" ";" entry "${row}")
  list(GET entry 0 function)
  list(GET entry 1 file_name)
  list(GET entry 2 package)
  find_file(QUORVANE_FONT_${function} ${file_name}
    PATHS ${QUORVANE_FONT_DIRS}
    PATH_SUFFIXES dejavu ancient-scripts font-awesome truetype/dejavu truetype/ancient-scripts truetype/font-awesome
    NO_DEFAULT_PATH)
  if(NOT QUORVANE_FONT_${function})
    message(FATAL_ERROR "Built-in font ${file_name} not found: install the Debian package ${package} (scripts/install-deps.sh)")
  endif()
  set(output ${embedded_dir}/${function}.cpp)
  add_custom_command(OUTPUT ${output}
    COMMAND quorvane_embed_file ${QUORVANE_FONT_${function}} ${output} quorvane::paint::embedded ${function}
    DEPENDS quorvane_embed_file ${QUORVANE_FONT_${function}}
    COMMENT "Embedding ${file_name}"
    VERBATIM)
  target_sources(quorvane_paint PRIVATE ${output})
endforeach()
