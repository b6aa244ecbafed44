# cmake -DCHMCMD=... -DPROJECT_DIR=... -DOUTPUT=... -P compile_help.cmake
# Compiles the help project quietly; any warning of chmcmd (a page or picture missing) fails the build.
execute_process(
    COMMAND ${CHMCMD} --no-html-scan quillon.hhp
    WORKING_DIRECTORY ${PROJECT_DIR}
    RESULT_VARIABLE status
    OUTPUT_VARIABLE output
    ERROR_VARIABLE errors)
if(NOT status EQUAL 0 OR output MATCHES "Warning|Error")
    message(FATAL_ERROR "chmcmd failed (${status}):\n${output}${errors}")
endif()
file(COPY_FILE ${PROJECT_DIR}/quillon.chm ${OUTPUT})
