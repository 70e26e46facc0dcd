# cmake -DBUILD_DIR=... -DWORK_DIR=... -P install_layout_test.cmake
file(REMOVE_RECURSE "${WORK_DIR}")
set(prefix "${WORK_DIR}/my apps $HOME")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${prefix}"
                RESULT_VARIABLE code OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "install failed: ${err}")
endif()

# The program folder, the launcher, the icon.
foreach(file lib/cinefold-studio/cinefold lib/cinefold-studio/qCinefold.ini lib/cinefold-studio/qCinefold.str.us
             lib/cinefold-studio/skin/main-window.bmp lib/cinefold-studio/cinefold.png bin/cinefold-studio
             share/icons/hicolor/256x256/apps/cinefold-studio.png share/icons/hicolor/48x48/apps/cinefold-studio.png)
  if(NOT EXISTS "${prefix}/${file}")
    message(FATAL_ERROR "missing after install: ${file}")
  endif()
endforeach()
file(GLOB leftovers "${prefix}/lib/cinefold-studio/*Pool.dat*" "${prefix}/lib/cinefold-studio/result_pool"
     "${prefix}/lib/cinefold-studio/*.txt" "${prefix}/lib/cinefold-studio/Cinefold*.avi")
if(leftovers)
  message(FATAL_ERROR "files of a run were installed: ${leftovers}")
endif()

# The menu entry: the launcher's path quoted, the dollar sign escaped inside the quotes, and that
# backslash escaped once more in the value.
file(STRINGS "${prefix}/share/applications/cinefold-studio.desktop" entry)
foreach(line "[Desktop Entry]" "Type=Application" "Name=Cinefold Studio" "Icon=cinefold-studio"
             "StartupWMClass=qCinefold" "Exec=\"${WORK_DIR}/my apps \\\\$HOME/bin/cinefold-studio\"")
  list(FIND entry "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "no line ${line} in the menu entry:\n${entry}")
  endif()
endforeach()

# The launcher finds the program beside it, through a path with a blank and a dollar sign.
execute_process(COMMAND "${prefix}/bin/cinefold-studio" --help
                RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(FIND "${out}" "usage: cinefold" at)
if(NOT code EQUAL 0 OR at EQUAL -1)
  message(FATAL_ERROR "the launcher did not start the program (${code}): ${out}${err}")
endif()
file(REMOVE_RECURSE "${WORK_DIR}")
