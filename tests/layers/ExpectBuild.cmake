# Builds one target of the build tree and checks the outcome:
#   -DBUILD=<tree> -DTARGET=<target> -DHEADER=<name>  the build fails, not finding HEADER
#   -DBUILD=<tree> -DTARGET=<target>                  the build succeeds
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD} --target ${TARGET}
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT DEFINED HEADER)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${TARGET} did not build:\n${out}")
  endif()
elseif(result EQUAL 0)
  message(FATAL_ERROR "${TARGET} compiled: its upward include is not refused")
elseif(NOT out MATCHES "${HEADER}: No such file or directory")
  message(FATAL_ERROR "${TARGET} failed, but not for want of ${HEADER}:\n${out}")
endif()
