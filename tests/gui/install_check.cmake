# cmake -DBUILD_DIR=... -DPREFIX=... -P install_check.cmake
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${rc}")
endif()
# The AppStream file is named after the program's AppStream id (packaging/CMakeLists.txt).
set(metainfo share/metainfo/io.github.morvelan.morvelan.metainfo.xml)
foreach(f bin/morvelan bin/morvelan-gui share/morvelan/morvelan-help.html
          share/applications/morvelan.desktop share/icons/hicolor/scalable/apps/morvelan.svg
          share/icons/hicolor/48x48/apps/morvelan.png share/icons/hicolor/128x128/apps/morvelan.png
          share/icons/hicolor/256x256/apps/morvelan.png share/man/man1/morvelan.1.gz
          share/man/man1/morvelan-gui.1.gz ${metainfo} share/doc/morvelan/copyright
          share/doc/morvelan/changelog.gz)
  if(NOT EXISTS ${PREFIX}/${f})
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()
find_program(VALIDATE desktop-file-validate)
if(NOT VALIDATE)
  message(FATAL_ERROR "desktop-file-validate not found (package desktop-file-utils)")
endif()
execute_process(COMMAND ${VALIDATE} ${PREFIX}/share/applications/morvelan.desktop
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0 OR NOT out STREQUAL "")
  message(FATAL_ERROR "desktop-file-validate: ${out}")
endif()
find_program(APPSTREAMCLI appstreamcli)
if(NOT APPSTREAMCLI)
  message(FATAL_ERROR "appstreamcli not found (package appstream)")
endif()
execute_process(COMMAND ${APPSTREAMCLI} validate --no-net --pedantic ${PREFIX}/${metainfo}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "appstreamcli validate: ${out}")
endif()
# The installed program finds its help page beside it.
execute_process(COMMAND ${PREFIX}/bin/morvelan-gui --version RESULT_VARIABLE rc OUTPUT_VARIABLE out)
if(NOT rc EQUAL 0 OR NOT out MATCHES "^morvelan-gui ")
  message(FATAL_ERROR "installed morvelan-gui --version: ${rc} ${out}")
endif()
file(REMOVE_RECURSE ${PREFIX})
