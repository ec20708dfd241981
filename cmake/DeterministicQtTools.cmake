# Qt's generators must write the same source for the same input, at every run and in every clone,
# or the compiler cache can never serve their objects. Each runs through a wrapper of ours.

# hn_qt_tool_wrapper(<out> <tool>)
# Writes tools-wrappers/<tool> in the build folder from cmake/<tool>.sh.in, naming the real
# Qt6::<tool> in it; <out> is its path, or empty when Qt names no such tool.
function(hn_qt_tool_wrapper out tool)
  set(${out} "" PARENT_SCOPE)
  get_target_property(HN_QT_TOOL Qt6::${tool} LOCATION)
  if(NOT HN_QT_TOOL)
    return()
  endif()
  set(wrapper "${CMAKE_BINARY_DIR}/tools-wrappers/${tool}")
  configure_file("${PROJECT_SOURCE_DIR}/cmake/${tool}.sh.in" "${wrapper}" @ONLY
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
      WORLD_READ WORLD_EXECUTE)
  set(${out} "${wrapper}" PARENT_SCOPE)
endfunction()

# qmlcachegen orders parts of the C++ it writes by hash and by address: its wrapper fixes Qt's hash
# seed, turns address randomization off where the system allows, and puts the declarations that
# still follow addresses (which move with the length of the paths it reads) in a fixed order.
function(hn_use_deterministic_qmlcachegen target)
  hn_qt_tool_wrapper(wrapper qmlcachegen)
  if(wrapper)
    set_target_properties(${target} PROPERTIES QT_QMLCACHEGEN_EXECUTABLE "${wrapper}")
  endif()
endfunction()

# rcc writes each file's modification time into the resource data, and a clone's files are as new
# as the clone: its wrapper gives every file one fixed time. Nothing of ours reads those times.
function(hn_use_deterministic_rcc)
  hn_qt_tool_wrapper(wrapper rcc)
  if(NOT wrapper)
    return()
  endif()
  get_target_property(configurations Qt6::rcc IMPORTED_CONFIGURATIONS)
  set_target_properties(Qt6::rcc PROPERTIES IMPORTED_LOCATION "${wrapper}")
  foreach(configuration IN LISTS configurations)
    set_target_properties(Qt6::rcc PROPERTIES IMPORTED_LOCATION_${configuration} "${wrapper}")
  endforeach()
endfunction()
