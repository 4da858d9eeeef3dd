# Fails when a file of src/ includes a layer it may not: each layer
# includes only those below it, and src/ itself holds main and the run
# alone. Run as cmake -DSRC=<src folder> -P couches.cmake.
cmake_minimum_required(VERSION 3.25)
# entry: the dialogue. system: the machine (disk, console, clock) and a
# name's text. sheet: the sheet model, its formulas, the comparison and the
# renderings. files: what a counting becomes on disk.
set(permis_entry "entry")
set(permis_system "system")
set(permis_sheet "sheet;entry;system")
set(permis_files "files;sheet;entry;system")
set(couches entry system sheet files)

file(GLOB racine RELATIVE ${SRC} ${SRC}/*)
list(SORT racine)
set(attendu entry files main.cpp run.cpp run.h sheet system)
if(NOT racine STREQUAL attendu)
  message(FATAL_ERROR "src/ holds ${racine}; expected ${attendu}")
endif()

set(fautes 0)
file(GLOB_RECURSE sources RELATIVE ${SRC} ${SRC}/*.h ${SRC}/*.cpp)
foreach(source ${sources})
  string(REGEX MATCH "^[^/]+" couche "${source}")
  file(STRINGS ${SRC}/${source} inclusions REGEX "^#include \"")
  foreach(ligne ${inclusions})
    string(REGEX REPLACE "^#include \"([^\"]*)\".*" "\\1" inclus "${ligne}")
    if(NOT inclus MATCHES "/")
      set(cible racine)  # run.h, at src/
    else()
      string(REGEX MATCH "^[^/]+" cible "${inclus}")
    endif()
    if(NOT couche IN_LIST couches)
      continue()  # main and the run include everything
    endif()
    if(NOT cible IN_LIST permis_${couche})
      message(SEND_ERROR "${source} includes ${inclus}: ${couche}/ may "
                         "include only ${permis_${couche}}")
      math(EXPR fautes "${fautes} + 1")
    endif()
  endforeach()
endforeach()
if(fautes GREATER 0)
  message(FATAL_ERROR "${fautes} include(s) against the layers")
endif()
list(LENGTH sources n)
message(STATUS "${n} files, every include down the layers")
