# Installs the desktop files into ROOT (as DESTDIR under /usr) and runs desktop-file-validate and
# appstreamcli on what landed there; any complaint fails the test.
file(REMOVE_RECURSE ${ROOT})
set(ENV{DESTDIR} ${ROOT})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --component desktopfiles --prefix /usr
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "installing the desktop files failed (${rc})")
endif()
set(share ${ROOT}/usr/share)

function(check)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  message(STATUS "${ARGN}:\n${out}${err}")
  # desktop-file-validate answers 0 with warnings on its output; those count as failures too.
  if(NOT rc EQUAL 0 OR out MATCHES "(error|warning):" OR err MATCHES "(error|warning):")
    message(FATAL_ERROR "${ARGV0} found problems")
  endif()
endfunction()

find_program(DESKTOP_FILE_VALIDATE desktop-file-validate REQUIRED)
find_program(APPSTREAMCLI appstreamcli REQUIRED)
check(${DESKTOP_FILE_VALIDATE} ${share}/applications/${APP_ID}.desktop)
check(${APPSTREAMCLI} validate --no-net --pedantic ${share}/metainfo/${APP_ID}.metainfo.xml)
check(${APPSTREAMCLI} validate-tree --no-net ${ROOT}/usr)

foreach(icon IN ITEMS scalable/apps/${APP_ID}.svg 16x16/apps/${APP_ID}.png 48x48/apps/${APP_ID}.png
                      256x256/apps/${APP_ID}.png 512x512/apps/${APP_ID}.png)
  if(NOT EXISTS ${share}/icons/hicolor/${icon})
    message(FATAL_ERROR "icon missing: ${icon}")
  endif()
endforeach()
