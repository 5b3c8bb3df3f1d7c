# Run by cmake --install: the luma maps that Kdenlive's Luma composition lists by the project's
# frame size, drawn by the program ('glintweave luma') as 'glintweave install' draws them: the
# whole frame at the finest order the engine has. Drawn once into the build folder, which keeps them
# until the program changes; the settings the program reads are a folder of their own, never the
# builder's.
# Set before: GLINT_PROGRAM, GLINT_LUMA_CACHE, GLINT_LUMA_DESTINATION (below the prefix).
set(theSettings "${GLINT_LUMA_CACHE}/settings")
foreach(theMap HD:1920x1080 HD:3840x2160 HD:1280x720 HD:1080x1920 HD:1080x1080 PAL:720x576 NTSC:720x480)
  string(REPLACE ":" ";" theMap "${theMap}")
  list(GET theMap 0 theFolder)
  list(GET theMap 1 theSize)
  set(theFile "${GLINT_LUMA_CACHE}/Glintweave ${theSize}.pgm")
  if(NOT EXISTS "${theFile}" OR "${GLINT_PROGRAM}" IS_NEWER_THAN "${theFile}")
    file(MAKE_DIRECTORY "${theSettings}")
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env HOME=${theSettings} XDG_CONFIG_HOME=${theSettings}
              "${GLINT_PROGRAM}" luma --size ${theSize} --frames 32000 --transition cross --region 0,1,0,1
              -y -o "${theFile}"
      RESULT_VARIABLE theStatus ERROR_VARIABLE theError OUTPUT_QUIET)
    if(NOT theStatus EQUAL 0)
      message(FATAL_ERROR "cannot draw the luma map ${theFile}: ${theError}")
    endif()
  endif()
  file(INSTALL "${theFile}" DESTINATION "${CMAKE_INSTALL_PREFIX}/${GLINT_LUMA_DESTINATION}/${theFolder}"
       FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endforeach()
