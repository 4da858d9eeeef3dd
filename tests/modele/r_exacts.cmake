# R's figures for the exact tests of a Windows build, on the host: the test
# program (under its emulator) writes its R programs into DOSSIER, then
# Rscript runs each, what it prints kept beside it; the test, run again
# with COMPTAGE_EXACTS_R=DOSSIER, reads them. Without Rscript the folder
# stays empty and the test says it skips.
#   cmake -DDOSSIER=... -DTESTS=... -DEMULATEUR=... -DRSCRIPT=...
#         -P r_exacts.cmake
file(REMOVE_RECURSE ${DOSSIER})
file(MAKE_DIRECTORY ${DOSSIER})
if(NOT RSCRIPT OR NOT EXISTS "${RSCRIPT}")
  message(STATUS "R (Rscript) is missing: no figures of R prepared")
  return()
endif()
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env COMPTAGE_EXACTS_ECRIRE=${DOSSIER}
          ${EMULATEUR} ${TESTS} --gtest_filter=ExactTests.*
  RESULT_VARIABLE code OUTPUT_VARIABLE sortie ERROR_VARIABLE sortie)
file(GLOB programmes ${DOSSIER}/*.R)
if(NOT code EQUAL 0 OR NOT programmes)
  message(FATAL_ERROR "the R programs were not written (${code}):\n${sortie}")
endif()
foreach(programme IN LISTS programmes)
  string(REGEX REPLACE "\\.R$" ".txt" figures ${programme})
  execute_process(COMMAND ${RSCRIPT} --vanilla ${programme}
                  OUTPUT_FILE ${figures} RESULT_VARIABLE code
                  ERROR_VARIABLE erreurs)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "R failed on ${programme}:\n${erreurs}")
  endif()
endforeach()
list(LENGTH programmes nombre)
message(STATUS "R's figures of ${nombre} programs in ${DOSSIER}")
