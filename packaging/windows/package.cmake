# Makes the installer and the portable zip of a Windows program:
#   cmake -DMAKENSIS=makensis -DPROGRAM=quillon.exe -DHELP=quillon.chm -DVERSION=0.1.0
#         -DOUT=<folder> [-DSTRIP=x86_64-w64-mingw32-strip] -P package.cmake
# giving OUT/quillon-VERSION-setup.exe and OUT/quillon-VERSION-portable.zip (a folder Quillon
# with the program and its help file: run from a writable folder, it keeps its data beside it).
foreach(variable MAKENSIS PROGRAM HELP VERSION OUT)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "package.cmake: ${variable} is not set")
    endif()
endforeach()
set(stage ${OUT}/stage/Quillon)
file(REMOVE_RECURSE ${OUT}/stage)
file(MAKE_DIRECTORY ${stage})
file(COPY_FILE ${PROGRAM} ${stage}/quillon.exe)
# The build's program keeps its debugging information; the packages carry it without.
if(STRIP)
    execute_process(COMMAND ${STRIP} --strip-all ${stage}/quillon.exe RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${STRIP} failed (${result})")
    endif()
endif()
file(COPY_FILE ${HELP} ${stage}/quillon.chm)

set(setup ${OUT}/quillon-${VERSION}-setup.exe)
execute_process(
    COMMAND ${MAKENSIS} -V2 -DVERSION=${VERSION} -DSTAGE=${stage} -DOUTFILE=${setup}
            ${CMAKE_CURRENT_LIST_DIR}/quillon.nsi
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "makensis failed (${result})")
endif()

set(zip ${OUT}/quillon-${VERSION}-portable.zip)
file(REMOVE ${zip})
execute_process(
    COMMAND ${CMAKE_COMMAND} -E tar cf ${zip} --format=zip Quillon
    WORKING_DIRECTORY ${OUT}/stage
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the portable zip could not be made (${result})")
endif()
