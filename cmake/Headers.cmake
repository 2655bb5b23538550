# Headers are included by their library's path ("Bases/Guid.h"), but no target sees the whole source tree: each
# target publishes an include root of its own in the build tree, holding a link to its folder and nothing else. A
# target therefore reaches a header only through a target it links, and an include from a layer above fails to build.
#
#   vesk_headers(<target> <PUBLIC|PRIVATE|INTERFACE> <folder>...)
#
# Each folder is a path from the source root and is seen by users (PUBLIC, INTERFACE) or by the target alone
# (PRIVATE) under that same path.
function(vesk_headers target scope)
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  if(scope STREQUAL "PRIVATE")
    string(APPEND root "-private")
  endif()
  foreach(folder IN LISTS ARGN)
    get_filename_component(parent ${root}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    if(NOT IS_SYMLINK ${root}/${folder})
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
    endif()
  endforeach()
  target_include_directories(${target} ${scope} ${root})
endfunction()
