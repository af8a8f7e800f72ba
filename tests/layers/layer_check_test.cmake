# The layer check on small made-up source trees: it names each breach, file and
# header, and passes what keeps to the layers.
#
#   cmake -DCHECK=<check_layers.cmake> -DWORK_DIR=<scratch folder> -P layer_check_test.cmake

# Writes a source file of the tree that includes the given headers, one per line.
function(write_source tree path)
  set(text "")
  foreach(line IN LISTS ARGN)
    string(APPEND text "${line}\n")
  endforeach()
  file(WRITE "${tree}/${path}" "${text}")
endfunction()

# Runs the check on the tree; expected is the list of breach lines, empty for none.
function(expect_breaches tree)
  execute_process(COMMAND "${CMAKE_COMMAND}" -DSOURCE_DIR=${tree} -P "${CHECK}"
                  RESULT_VARIABLE result ERROR_VARIABLE output OUTPUT_VARIABLE output)
  string(REGEX MATCHALL "layer breach: [^\n]*" found "${output}")
  string(REPLACE "layer breach: " "" found "${found}")
  if(NOT found STREQUAL "${ARGN}")
    message(FATAL_ERROR "${tree}:\nexpected breaches: ${ARGN}\nfound: ${found}\n${output}")
  endif()
  if(ARGN AND result EQUAL 0)
    message(FATAL_ERROR "${tree}: breaches found, but the check passed")
  endif()
  if(NOT ARGN AND NOT result EQUAL 0)
    message(FATAL_ERROR "${tree}: no breach, but the check failed:\n${output}")
  endif()
endfunction()

set(kept "${WORK_DIR}/kept")
file(REMOVE_RECURSE "${kept}")
write_source("${kept}" app/main.cpp
  "#include \"app/program.h\"" "#include \"dialogs/menu.h\"" "#include \"install/image.h\""
  "#include \"platform/console.h\"" "#include <cstdio>")
write_source("${kept}" dialogs/menu.h "#include \"install/image.h\"" "  #  include \"platform/x.h\"")
write_source("${kept}" install/image.cpp
  "#include \"install/image.h\"" "#include \"platform/console.h\"" "#include <vector>")
# A commented include is none; host headers are judged elsewhere.
write_source("${kept}" platform/screen/console.cpp
  "// #include \"app/program.h\"" "#include <sys/stat.h>" "#include <ncurses.h>"
  "#include \"platform/dos/view.h\"" "#include \"platform/host/files.h\"" "#include \"platform/base.h\"")
write_source("${kept}" platform/dos/view.cpp "#include \"platform/host/files.h\"" "#include \"platform/base.h\"")
expect_breaches("${kept}")

set(broken "${WORK_DIR}/broken")
file(REMOVE_RECURSE "${broken}")
write_source("${broken}" app/main.cpp "#include \"app/program.h\"")
write_source("${broken}" dialogs/colour.h "#include \"app/state.h\"" "#include \"install/image.h\"")
write_source("${broken}" dialogs/menu.cpp "#include <app/program.h>")
write_source("${broken}" extra/tool.h "#include \"platform/console.h\"")
write_source("${broken}" install/image.h "#include \"dialogs/colour.h\"")
write_source("${broken}" platform/console.cpp
  "#include \"platform/console.h\"" "#include \"install/image.h\"" "#include \"local.h\"")
write_source("${broken}" platform/host/files.cpp "#include \"platform/dos/view.h\"")
write_source("${broken}" platform/dos/view.h "#include \"platform/screen/console.h\"")
write_source("${broken}" platform/misc/x.h "#include \"platform/base.h\"")
expect_breaches("${broken}"
  "dialogs/colour.h includes app/state.h, from app above dialogs"
  "dialogs/menu.cpp includes app/program.h, from app above dialogs"
  "extra/tool.h lies in no layer"
  "install/image.h includes dialogs/colour.h, from dialogs above install"
  "platform/console.cpp includes install/image.h, from install above platform"
  "platform/console.cpp includes local.h, which names no layer"
  "platform/dos/view.h includes platform/screen/console.h, from platform/screen above platform/dos"
  "platform/host/files.cpp includes platform/dos/view.h, from platform/dos above platform/host"
  "platform/misc/x.h lies in no layer")
