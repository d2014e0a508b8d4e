# Collects the sources of one folder of the tree. A library with no sources yet gets a
# placeholder so that the tree builds at every stage.
function(ladora_sources out dir)
  file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  if(NOT found)
    set(placeholder ${CMAKE_BINARY_DIR}/placeholder_${dir}.cpp)
    if(NOT EXISTS ${placeholder})
      file(WRITE ${placeholder} "// no sources yet\n")
    endif()
    set(found ${placeholder})
  endif()
  set(${out} ${found} PARENT_SCOPE)
endfunction()
