# The manual page as plain text for the Windows zip: its Windows places and forms, with the
# CR LF line ends that Windows editors expect.
#   cmake -DGROFF=... -DMANUAL=kelconf.1 -DTEXT=kelconf.txt -P manual_text.cmake
execute_process(COMMAND ${GROFF} -man -Tutf8 -P-cbou -rwindows=1 ${MANUAL}
  OUTPUT_VARIABLE text RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "groff could not render ${MANUAL}")
endif()
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${TEXT} "${text}")
