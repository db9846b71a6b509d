# SPDX-License-Identifier: MIT
# The layers of the system. Every layer is the folder src/LAYER, built into
# the static library quarvel_LAYER. Its sources are compiled against an
# include directory of its own in the build tree that holds links to its own
# folder and to the folders of the layers it may use, and nothing else: an
# include of a layer above it names a file that is not there, and the build
# stops at that line.
#
# Platform variants: src/platform/*_posix.cc on POSIX systems, *_win32.cc on
# Windows (QUARVEL_OTHER_PLATFORM names the variant left out).

# Gives `target` the include directory that holds exactly the layers named
# after it, and hands it on to whoever links `target`: a layer that links
# the ones below it sees their headers and no others.
function(quarvel_layer_includes target)
  set(dir ${CMAKE_BINARY_DIR}/layers/${target})
  file(REMOVE_RECURSE ${dir})
  file(MAKE_DIRECTORY ${dir})
  foreach(layer IN LISTS ARGN)
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${layer} ${dir}/${layer} SYMBOLIC COPY_ON_ERROR)
  endforeach()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    target_include_directories(${target} PRIVATE ${dir})
  else()
    target_include_directories(${target} PUBLIC ${dir})
  endif()
endfunction()

# quarvel_layer(NAME [BELOW...]): the library of src/NAME, linking the layers
# BELOW it (the ones it may include).
function(quarvel_layer name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${name}/*.cc)
  list(REMOVE_ITEM sources ${CMAKE_SOURCE_DIR}/src/driver/main.cc)
  list(FILTER sources EXCLUDE REGEX "_${QUARVEL_OTHER_PLATFORM}\\.cc$")
  if(sources)
    add_library(quarvel_${name} STATIC ${sources})
    quarvel_layer_includes(quarvel_${name} ${name} ${ARGN})
    foreach(below IN LISTS ARGN)
      target_link_libraries(quarvel_${name} PUBLIC quarvel_${below})
    endforeach()
  else()
    # A layer of headers alone.
    add_library(quarvel_${name} INTERFACE)
    foreach(below IN LISTS ARGN)
      target_link_libraries(quarvel_${name} INTERFACE quarvel_${below})
    endforeach()
  endif()
endfunction()
