# R's figures for the model's test of a Windows build, on the host: the
# test program (under its emulator) writes its data sets into DOSSIER,
# then Rscript runs SCRIPT on each; the test, run again with
# COMPTAGE_MODELE_R=DOSSIER, reads them. Without Rscript (RSCRIPT empty or
# gone), the folder holds "sans-r" alone and the test says it skips.
#   cmake -DDOSSIER=... -DTESTS=... -DEMULATEUR=... -DSCRIPT=... -DRSCRIPT=...
#         -P r_hote.cmake
file(REMOVE_RECURSE ${DOSSIER})
file(MAKE_DIRECTORY ${DOSSIER})
if(NOT RSCRIPT OR NOT EXISTS "${RSCRIPT}")
  file(WRITE ${DOSSIER}/sans-r "")
  message(STATUS "R (Rscript) is missing: no figures of R prepared")
  return()
endif()
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env COMPTAGE_MODELE_JEUX=${DOSSIER}
          ${EMULATEUR} ${TESTS} --gtest_filter=AjusterSurStade.EveryCaseAgainstR
  RESULT_VARIABLE code OUTPUT_VARIABLE sortie ERROR_VARIABLE sortie)
if(NOT code EQUAL 0 OR NOT EXISTS ${DOSSIER}/jeux.txt)
  message(FATAL_ERROR "the data sets were not written (${code}):\n${sortie}")
endif()
file(STRINGS ${DOSSIER}/jeux.txt jeux)
foreach(ligne IN LISTS jeux)
  string(REPLACE " " ";" champs "${ligne}")
  list(GET champs 0 nom)
  list(GET champs 1 comptages)
  execute_process(
    COMMAND ${RSCRIPT} ${SCRIPT} ${DOSSIER}/${nom}.csv ${comptages}
            ${DOSSIER}/${nom}.txt
    RESULT_VARIABLE code ERROR_VARIABLE erreurs)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "R failed on ${nom}:\n${erreurs}")
  endif()
endforeach()
list(LENGTH jeux nombre)
message(STATUS "R's figures of ${nombre} data sets in ${DOSSIER}")
