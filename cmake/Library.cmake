# hn_add_library(<name> <folder> [QT <components...>] [LIBS <libs...>])
# One static library per subsystem. Sources are picked up from the folder
# (recursively), so adding a file to a subsystem needs no edit here.
function(hn_add_library name folder)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    "${folder}/*.cpp" "${folder}/*.h")
  add_library(${name} STATIC ${sources})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS} PRIVATE hn_warnings)
endfunction()
