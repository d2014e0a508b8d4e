# The till finds its pictures, its click sound and its configuration relative to its own
# directory, so it runs from a directory that holds the program and those files side by
# side: ${CMAKE_BINARY_DIR}/run/ for trying it out, the install prefix for a shop.
# ConfigApp/Ladora.cfg is not made here: its settings are extended attributes, which CMake
# cannot set; scripts/run.sh makes one for the run directory.

set(LADORA_DATA_DIR ${CMAKE_SOURCE_DIR}/data)
set(LADORA_RUN_DIR ${CMAKE_BINARY_DIR}/run)

file(GLOB LADORA_PICTURES CONFIGURE_DEPENDS ${LADORA_DATA_DIR}/pictures/*.png)

set(rundir_commands
  COMMAND ${CMAKE_COMMAND} -E make_directory ${LADORA_RUN_DIR}/pictures ${LADORA_RUN_DIR}/ConfigApp
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${LADORA_PICTURES} ${LADORA_RUN_DIR}/pictures/
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${LADORA_DATA_DIR}/klack ${LADORA_RUN_DIR}/klack
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${LADORA_DATA_DIR}/ConfigApp/README.txt
          ${LADORA_RUN_DIR}/ConfigApp/README.txt
  COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:ladora> ${LADORA_RUN_DIR}/ladora)

add_custom_target(rundir ALL ${rundir_commands}
  COMMENT "Laying out the run directory ${LADORA_RUN_DIR}"
  VERBATIM)
add_dependencies(rundir ladora)

# Installing lays out the same directory under the prefix: the program sits at the top of
# the prefix, not in bin/, because it looks for pictures/, klack and ConfigApp/ beside itself.
if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT)
  set(CMAKE_INSTALL_PREFIX /opt/ladora CACHE PATH "Where the till is installed" FORCE)
endif()
install(TARGETS ladora ladora-report RUNTIME DESTINATION .)
install(FILES ${LADORA_PICTURES} DESTINATION pictures)
install(FILES ${LADORA_DATA_DIR}/klack DESTINATION .)
install(FILES ${LADORA_DATA_DIR}/ConfigApp/README.txt DESTINATION ConfigApp)

add_subdirectory(${CMAKE_SOURCE_DIR}/tools ${CMAKE_BINARY_DIR}/tools)
