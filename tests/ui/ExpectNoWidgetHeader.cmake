# Builds TARGET in BUILD_DIR and passes only when the build fails for want of the QWidget header: any other
# outcome (it compiles, or fails for another reason) is a failure of this check.
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${TARGET}
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(result EQUAL 0)
  message(FATAL_ERROR "${TARGET} compiled: the logic library sees the widgets")
endif()
if(NOT "${out}${err}" MATCHES "QWidget: No such file or directory")
  message(FATAL_ERROR "${TARGET} failed for another reason:\n${out}${err}")
endif()
message(STATUS "the logic library does not see QtWidgets")
