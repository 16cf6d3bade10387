# Prepares the user guide for the help compiler: the sources are UTF-8 web pages, while the
# compiled help file is read in the Simplified Chinese code page, so every text file is written
# in GB18030 (GBK for everything the guide uses) and its charset declaration says so.
#   cmake -DSOURCE=<docs/help> -DDEST=<folder> -P chm_sources.cmake
file(REMOVE_RECURSE ${DEST})
file(MAKE_DIRECTORY ${DEST})
file(GLOB entries RELATIVE ${SOURCE} ${SOURCE}/*)
foreach(name ${entries})
  if(name MATCHES "\\.(html|hhc|hhk|hhp)$")
    file(READ ${SOURCE}/${name} text)
    string(REPLACE "charset=\"utf-8\"" "charset=\"gb2312\"" text "${text}")
    string(REPLACE "charset=utf-8" "charset=gb2312" text "${text}")
    file(WRITE ${DEST}/${name}.utf8 "${text}")
    execute_process(
      COMMAND iconv -f UTF-8 -t GB18030 ${DEST}/${name}.utf8
      OUTPUT_FILE ${DEST}/${name}
      RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "cannot convert ${name} to GB18030")
    endif()
    file(REMOVE ${DEST}/${name}.utf8)
  else()
    file(COPY ${SOURCE}/${name} DESTINATION ${DEST})
  endif()
endforeach()
