# Fails when a source file of src/ includes a module above its own.
#
# The layers, from the bottom: platform/, xbase/, the domain cores (common/, shell/, storage/,
# users/, accounts/, codes/, scale/, weighing/, ...), ui/, the <subsystem>/screens/ folders, app/.
# A file may include its own module and modules of lower layers; a module of its own layer (one
# domain core from another, one screens folder from another) only when its library links that
# module's library, so the order among the cores is the one the build declares and has no cycle.
#
#   cmake -DSOURCE_DIR=<src> -DLINKS=<module_links.cmake> -P layer_check.cmake
#
# LINKS is written at configure time (tests/CMakeLists.txt): for each module, the modules its
# libraries link, directly or through others, as set(links_<module> ...) lines.
cmake_minimum_required(VERSION 3.25)
if(NOT SOURCE_DIR OR NOT LINKS)
  message(FATAL_ERROR "layer_check: SOURCE_DIR and LINKS are required")
endif()
include("${LINKS}")
include("${CMAKE_CURRENT_LIST_DIR}/module_path.cmake")

function(layer_of module out)
  if(module STREQUAL "platform")
    set(rank 0)
  elseif(module STREQUAL "xbase")
    set(rank 1)
  elseif(module STREQUAL "ui")
    set(rank 3)
  elseif(module MATCHES "/screens$")
    set(rank 4)
  elseif(module STREQUAL "app")
    set(rank 5)
  else()
    set(rank 2)
  endif()
  set(${out} ${rank} PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE files RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.cpp")
list(SORT files)
set(faults 0)
foreach(file IN LISTS files)
  yardscale_module_of("${file}" from)
  if(from STREQUAL "")
    continue()
  endif()
  layer_of("${from}" fromLayer)
  file(STRINGS "${SOURCE_DIR}/${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "\"([^\"]+)\"")
      continue()
    endif()
    set(included "${CMAKE_MATCH_1}")
    yardscale_module_of("${included}" to)
    if(to STREQUAL "" OR to STREQUAL from)
      continue()
    endif()
    layer_of("${to}" toLayer)
    if(toLayer GREATER fromLayer)
      message(SEND_ERROR "${file} includes ${included}: ${to}/ is in a layer above ${from}/")
      math(EXPR faults "${faults} + 1")
    elseif(toLayer EQUAL fromLayer AND NOT to IN_LIST links_${from})
      message(SEND_ERROR "${file} includes ${included}: the library of ${from}/ does not link ${to}/")
      math(EXPR faults "${faults} + 1")
    endif()
  endforeach()
endforeach()
if(faults GREATER 0)
  message(FATAL_ERROR "layer_check: ${faults} include(s) against the layers")
endif()
list(LENGTH files count)
message(STATUS "layer_check: ${count} files keep the layers")
