# The rooms of src/, bottom to top, and the library target of each. tools/check-layers
# reads these two lists too, so the order is written once (and in the README's layout).
set(ZARVEL_ENGINE_ROOMS core data prefs device input physics anim assets text render audio
    http notify rooms ui recording ads social replay app)
set(ZARVEL_GAME_ROOMS lang state services run startup progression online ui scenes)

# Each room is a static library (an interface library while it has no source) that links
# the room just below it PUBLIC, so every room below is its interface: a room's headers may
# use any of them. Its include path is a staging folder of links to its own folder and to
# the folders below it only, so including a room above fails to compile ("No such file");
# and a link of the room's own objects against only the rooms below makes a call into a
# room above fail to build ("undefined reference"), not just at the game's link where the
# libraries' order may hide it.
set(ZARVEL_ROOM_STAGE ${CMAKE_BINARY_DIR}/rooms)
file(REMOVE_RECURSE ${ZARVEL_ROOM_STAGE})

# zarvel_room_target(<folder>): the target name of a folder of src/ ("platform/core" ->
# zarvel_platform_core, "run" -> zarvel_run).
function(zarvel_room_target folder out)
  string(REPLACE "/" "_" name "zarvel_${folder}")
  set(${out} ${name} PARENT_SCOPE)
endfunction()

# zarvel_stage(<dir> <folders...>): <dir>/<folder> links to the source of each folder, which
# is either a folder of src/ or one under common/.
function(zarvel_stage dir)
  foreach(folder IN LISTS ARGN)
    if(folder MATCHES "^common/")
      set(source ${CMAKE_SOURCE_DIR}/${folder})
    else()
      set(source ${CMAKE_SOURCE_DIR}/src/${folder})
    endif()
    get_filename_component(parent ${dir}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${source} ${dir}/${folder} SYMBOLIC)
  endforeach()
endfunction()

# zarvel_room_link_check(<target>): links every object of the static library <target>
# into a throwaway program against what <target> links and nothing else; a symbol none of
# those define is an undefined reference and fails the build. The program is never run.
function(zarvel_room_link_check target)
  set(check ${target}_link_check)
  add_executable(${check} ${CMAKE_SOURCE_DIR}/cmake/RoomLinkCheck.cpp)
  target_link_libraries(${check} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${target}>")
  target_link_options(${check} PRIVATE -s)
  set_target_properties(${check} PROPERTIES RUNTIME_OUTPUT_DIRECTORY
                        ${CMAKE_BINARY_DIR}/room-link-check)
  get_target_property(exclude ${target} EXCLUDE_FROM_ALL)
  if(exclude)
    set_target_properties(${check} PROPERTIES EXCLUDE_FROM_ALL ON)
  endif()
endfunction()

# zarvel_room(<folder> <below_target> <below...>): the library of a room, linking the
# library of the room just below (none for the lowest), and its staging folder, where
# <below> are the folders it may include besides its own (every room below it).
function(zarvel_room folder below_target)
  zarvel_room_target(${folder} target)
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${folder}/*.cpp)
  string(REPLACE "/" "-" stage_name "${folder}")
  set(stage ${ZARVEL_ROOM_STAGE}/${stage_name})
  zarvel_stage(${stage} ${folder} ${ARGN})
  set_property(GLOBAL PROPERTY ZARVEL_ROOM_STAGE_${folder} ${stage})
  if(srcs)
    add_library(${target} STATIC)
    target_include_directories(${target} PRIVATE ${stage})
    if(below_target)
      target_link_libraries(${target} PUBLIC ${below_target})
    endif()
    zarvel_room_link_check(${target})
  else()
    add_library(${target} INTERFACE)
    if(below_target)
      target_link_libraries(${target} INTERFACE ${below_target})
    endif()
  endif()
endfunction()

# zarvel_room_fixture(<target> <folder> <sources...>): a library built as if its sources
# were in room <folder> (its include path, its links, its link check), only on request:
# the layer tests build fixtures that cross the order with it.
function(zarvel_room_fixture target folder)
  get_property(stage GLOBAL PROPERTY ZARVEL_ROOM_STAGE_${folder})
  zarvel_room_target(${folder} room)
  add_library(${target} STATIC EXCLUDE_FROM_ALL ${ARGN})
  target_include_directories(${target} PRIVATE ${stage})
  target_link_libraries(${target} PUBLIC ${room})
  zarvel_room_link_check(${target})
endfunction()

# Every room in the order; the lowest links nothing of ours. The module.cmake of each folder
# then adds its sources and its own third-party libraries to the room's target.
set(zarvel_below "")
set(zarvel_below_target "")
foreach(room IN LISTS ZARVEL_ENGINE_ROOMS)
  zarvel_room(platform/${room} "${zarvel_below_target}" ${zarvel_below})
  list(APPEND zarvel_below platform/${room})
  zarvel_room_target(platform/${room} zarvel_below_target)
endforeach()
foreach(room IN LISTS ZARVEL_GAME_ROOMS)
  zarvel_room(${room} "${zarvel_below_target}" ${zarvel_below})
  list(APPEND zarvel_below ${room})
  zarvel_room_target(${room} zarvel_below_target)
endforeach()
