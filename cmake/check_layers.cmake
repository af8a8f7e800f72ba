# Checks the layers of the sources: a file includes only headers of its own layer and
# of the layers below it. Lowest first: the platform's base (platform/*.h), its rooms
# host, dos and screen, then install, dialogs and app, so nothing but app includes app.
# Every breach is named on its own line; any breach fails the run.
#
#   cmake -DSOURCE_DIR=<the src folder> -P check_layers.cmake
set(layers platform platform/host platform/dos platform/screen install dialogs app)

if(NOT IS_DIRECTORY "${SOURCE_DIR}")
  message(FATAL_ERROR "SOURCE_DIR is no folder: '${SOURCE_DIR}'")
endif()

# The layer of a path such as "dialogs/colour_dialogue.h" or "platform/dos/dos_view.h":
# the place in the list of its first folder, or of platform and its room, or -1. A
# platform folder that is no room lies in no layer.
function(layer_rank path result)
  set(rank -1)
  if(path MATCHES "^platform/([^/]+)/")
    list(FIND layers "platform/${CMAKE_MATCH_1}" rank)
  elseif(path MATCHES "^([^/]+)/")
    list(FIND layers "${CMAKE_MATCH_1}" rank)
  endif()
  set(${result} ${rank} PARENT_SCOPE)
endfunction()

set(include_pattern "^[ \t]*#[ \t]*include[ \t]*([\"<])([^\">]*)[\">]")
set(breaches "")
file(GLOB_RECURSE files RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.cpp")
foreach(file IN LISTS files)
  layer_rank("${file}" own_rank)
  if(own_rank EQUAL -1)
    list(APPEND breaches "${file} lies in no layer")
    continue()
  endif()
  list(GET layers ${own_rank} own_layer)
  file(STRINGS "${SOURCE_DIR}/${file}" include_lines REGEX "${include_pattern}")
  foreach(line IN LISTS include_lines)
    string(REGEX MATCH "${include_pattern}" unused "${line}")
    set(quoted "${CMAKE_MATCH_1}")
    set(included "${CMAKE_MATCH_2}")
    layer_rank("${included}" included_rank)
    if(included_rank EQUAL -1)
      # <vector>, <sys/stat.h>: not the project's. A quoted header must name its layer.
      if(quoted STREQUAL "\"")
        list(APPEND breaches "${file} includes ${included}, which names no layer")
      endif()
    elseif(included_rank GREATER own_rank)
      list(GET layers ${included_rank} included_layer)
      list(APPEND breaches "${file} includes ${included}, from ${included_layer} above ${own_layer}")
    endif()
  endforeach()
endforeach()

foreach(breach IN LISTS breaches)
  message("layer breach: ${breach}")
endforeach()
list(LENGTH breaches breach_count)
if(breach_count GREATER 0)
  message(FATAL_ERROR "${breach_count} layer breach(es) in ${SOURCE_DIR}; the layers, highest first: app -> dialogs -> install -> platform/screen -> platform/dos -> platform/host -> platform")
endif()
