# Test of the database build step: a user's file at the target stays byte for
# byte as it is; a free target gets a complete database and no leftovers.
#   cmake -DTOOL=... -DWORK=... -DSCHEMA=... -DREPORTS=... -P CheckMakeDatabase.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

file(WRITE ${WORK}/vantrelo.db3 "dati dell'utente")
execute_process(COMMAND ${TOOL} ${WORK}/vantrelo.db3 ${SCHEMA} ${REPORTS} RESULT_VARIABLE rc)
file(READ ${WORK}/vantrelo.db3 kept)
if(NOT rc EQUAL 0 OR NOT kept STREQUAL "dati dell'utente")
  message(FATAL_ERROR "an existing database was touched (exit ${rc})")
endif()

execute_process(COMMAND ${TOOL} ${WORK}/nuovo.db3 ${SCHEMA} ${REPORTS} RESULT_VARIABLE rc)
file(READ ${WORK}/nuovo.db3 header LIMIT 15)
if(NOT rc EQUAL 0 OR NOT header MATCHES "^SQLite format 3")
  message(FATAL_ERROR "no database was made (exit ${rc})")
endif()

execute_process(COMMAND ${TOOL} ${WORK}/rotto.db3 ${SCHEMA} ${WORK}/vantrelo.db3 RESULT_VARIABLE rc)
file(GLOB leftovers ${WORK}/rotto.db3*)
if(rc EQUAL 0 OR leftovers)
  message(FATAL_ERROR "a failed build left ${leftovers} (exit ${rc})")
endif()
file(REMOVE_RECURSE ${WORK})
