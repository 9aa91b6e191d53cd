# Runs PROGRAM --help (vantorel-sim, vantorel-lobby): it must succeed, print the usage on
# standard output and nothing else. With BAD (a bad argument list, ;-separated), the program
# given it must end with status 2 and say why on standard error only.
# With ARGS (,-separated) instead, PROGRAM ARGS must end with STATUS, its standard output match
# OUT and its standard error match ERR (both empty unless given).
if(NOT DEFINED PROGRAM)
  set(PROGRAM ${SIM})
endif()
get_filename_component(name ${PROGRAM} NAME_WE)
if(DEFINED ARGS)
  string(REPLACE "," ";" args "${ARGS}")
  if(NOT DEFINED OUT)
    set(OUT "^$")
  endif()
  if(NOT DEFINED ERR)
    set(ERR "^$")
  endif()
  execute_process(COMMAND ${PROGRAM} ${args} RESULT_VARIABLE status OUTPUT_VARIABLE out
                  ERROR_VARIABLE err TIMEOUT 20)
  if(NOT status STREQUAL "${STATUS}" OR NOT out MATCHES "${OUT}" OR NOT err MATCHES "${ERR}")
    message(FATAL_ERROR "${name} ${args}: status ${status} (not ${STATUS}), printed \"${out}\" "
                        "(not /${OUT}/), said \"${err}\" (not /${ERR}/)")
  endif()
  return()
endif()
execute_process(COMMAND ${PROGRAM} --help RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${name} --help ended with ${status}")
endif()
if(NOT err STREQUAL "")
  message(FATAL_ERROR "${name} --help wrote to standard error: ${err}")
endif()
if(NOT out MATCHES "^usage: ${name} ")
  message(FATAL_ERROR "${name} --help printed: ${out}")
endif()
if(DEFINED BAD)
  string(REPLACE "," ";" bad "${BAD}")
  execute_process(COMMAND ${PROGRAM} ${bad} RESULT_VARIABLE status OUTPUT_VARIABLE out
                  ERROR_VARIABLE err TIMEOUT 10)
  if(NOT status EQUAL 2 OR NOT out STREQUAL "" OR err STREQUAL "")
    message(FATAL_ERROR "${name} ${bad}: status ${status}, printed \"${out}\", said \"${err}\"")
  endif()
endif()
