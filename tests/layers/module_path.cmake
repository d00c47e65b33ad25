# The module of a path below src/: "weighing/screens/x.h" is weighing/screens, "weighing/x.h" is
# weighing, a path without a folder has none ("").
function(yardscale_module_of path out)
  if(path MATCHES "^([a-z_]+)/screens/")
    set(${out} "${CMAKE_MATCH_1}/screens" PARENT_SCOPE)
  elseif(path MATCHES "^([a-z_]+)/")
    set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()
