# Include roots per room. Headers are included as "room/header.h", and every room of src/ lives in
# one folder, so src/ as a root would show every room to every library. Instead each library gets a
# folder of its own in the build folder, include/<tree>/, holding one link per room it may use:
# its own and those to its left. An include of a room further right is then not found at all and
# the compile stops there.
set(QUORVANE_ROOM_INCLUDES ${CMAKE_BINARY_DIR}/include)

# A header added to paint/ needs a link of its own: configure again when one appears.
file(GLOB quorvane_paint_entries CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/paint/*.h)

# Links ${QUORVANE_ROOM_INCLUDES}/<tree>/<room> for each room given: base, platform, engine,
# remote, model, shell, ui and app are the folders of src/; "paint" is the painting layer without
# its OpenGL painter, "paint/gl" adds the painter. Links of an earlier configure are replaced.
function(quorvane_room_tree tree)
  set(root ${QUORVANE_ROOM_INCLUDES}/${tree})
  # Only links are removed (never followed), so the sources behind them stay untouched.
  foreach(folder ${root}/paint ${root})
    if(IS_DIRECTORY ${folder})
      file(GLOB old LIST_DIRECTORIES true ${folder}/*)
      foreach(entry IN LISTS old)
        if(IS_SYMLINK ${entry})
          file(REMOVE ${entry})
        endif()
      endforeach()
    endif()
  endforeach()
  file(MAKE_DIRECTORY ${root})
  foreach(room IN LISTS ARGN)
    if(room STREQUAL "paint")
      file(MAKE_DIRECTORY ${root}/paint)
      # Its headers and its folders but the painter's.
      file(GLOB entries LIST_DIRECTORIES true RELATIVE ${CMAKE_SOURCE_DIR}/paint ${CMAKE_SOURCE_DIR}/paint/*)
      list(REMOVE_ITEM entries gl)
      foreach(entry IN LISTS entries)
        if(entry MATCHES "\\.h$" OR IS_DIRECTORY ${CMAKE_SOURCE_DIR}/paint/${entry})
          file(CREATE_LINK ${CMAKE_SOURCE_DIR}/paint/${entry} ${root}/paint/${entry} SYMBOLIC)
        endif()
      endforeach()
    elseif(room STREQUAL "paint/gl")
      file(MAKE_DIRECTORY ${root}/paint)
      file(CREATE_LINK ${CMAKE_SOURCE_DIR}/paint/gl ${root}/paint/gl SYMBOLIC)
    else()
      if(NOT IS_DIRECTORY ${CMAKE_SOURCE_DIR}/src/${room})
        message(FATAL_ERROR "no room src/${room}")
      endif()
      file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${room} ${root}/${room} SYMBOLIC)
    endif()
  endforeach()
endfunction()

# The rooms each library may include, in the order of DEVELOPERS.md.
set(QUORVANE_ROOMS_base base)
set(QUORVANE_ROOMS_platform ${QUORVANE_ROOMS_base} platform)
set(QUORVANE_ROOMS_engine ${QUORVANE_ROOMS_platform} engine)
set(QUORVANE_ROOMS_remote ${QUORVANE_ROOMS_engine} remote)
set(QUORVANE_ROOMS_model ${QUORVANE_ROOMS_remote} model)
set(QUORVANE_ROOMS_paint paint)
set(QUORVANE_ROOMS_paint_gl paint paint/gl)
set(QUORVANE_ROOMS_shell ${QUORVANE_ROOMS_paint_gl} shell)
set(QUORVANE_ROOMS_ui ${QUORVANE_ROOMS_model} ${QUORVANE_ROOMS_shell} ui)
set(QUORVANE_ROOMS_app ${QUORVANE_ROOMS_ui} app)

# Gives a target (and what links it) the include root of one room's tree.
function(quorvane_room_includes target room)
  if(NOT DEFINED QUORVANE_ROOMS_${room})
    message(FATAL_ERROR "unknown room ${room}")
  endif()
  quorvane_room_tree(${room} ${QUORVANE_ROOMS_${room}})
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${QUORVANE_ROOM_INCLUDES}/${room})
  else()
    target_include_directories(${target} PUBLIC ${QUORVANE_ROOM_INCLUDES}/${room})
  endif()
endfunction()
