# What every target of the till builds with, and which headers each target may include.

# The warnings, warnings as errors and sanitizers of every target of ours, on an interface target
# that ladora_flags_for_all() links into each one (so that none is forgotten, and nothing of
# another project added to the build gets them).
add_library(ladora_flags INTERFACE)
target_compile_options(ladora_flags INTERFACE -Wall -Wextra
  $<$<COMPILE_LANGUAGE:CXX>:-Wsuggest-override> $<$<COMPILE_LANGUAGE:CXX>:-Wnon-virtual-dtor>
  $<$<COMPILE_LANGUAGE:CXX>:-Woverloaded-virtual> -Wimplicit-fallthrough)
if(LADORA_WERROR)
  target_compile_options(ladora_flags INTERFACE -Werror)
endif()
if(LADORA_SANITIZE)
  target_compile_options(ladora_flags INTERFACE -fsanitize=${LADORA_SANITIZE} -fno-omit-frame-pointer
                         -fno-sanitize-recover=all)
  target_link_options(ladora_flags INTERFACE -fsanitize=${LADORA_SANITIZE})
endif()

# Links ladora_flags into every library and program made in dir and the folders below it.
function(ladora_flags_for_all dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      target_link_libraries(${target} PRIVATE ladora_flags)
    endif()
  endforeach()
  get_property(folders DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(folder ${folders})
    ladora_flags_for_all(${folder})
  endforeach()
endfunction()

# The headers of one folder of the tree (kit, app, ui, main, tests, bench) for a target and,
# with PUBLIC, for whatever links it. Every include names the folder ("app/Stock.h"), so the
# folder's include root is a directory of the build tree that holds only a link named like the
# folder: a target finds "app/Stock.h" when it links the core and cannot include it otherwise.
function(ladora_headers target scope folder)
  set(root ${CMAKE_BINARY_DIR}/include/${folder})
  if(NOT EXISTS ${root}/${folder})
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  endif()
  target_include_directories(${target} ${scope} ${root})
endfunction()
