# Qt's generators must write the same source for the same input, at every run and in every clone,
# or the compiler cache can never serve their objects. Each runs through a wrapper of ours.

# qmlcachegen orders parts of the C++ it writes by hash and by address: its wrapper fixes Qt's hash
# seed, turns address randomization off where the system allows, and puts the declarations that
# still follow addresses (which move with the length of the paths it reads) in a fixed order.
function(hn_use_deterministic_qmlcachegen target)
  get_target_property(real Qt6::qmlcachegen LOCATION)
  if(NOT real)
    return()
  endif()
  set(HN_QT_TOOL "${real}")
  set(wrapper "${CMAKE_BINARY_DIR}/tools-wrappers/qmlcachegen")
  configure_file("${PROJECT_SOURCE_DIR}/cmake/qmlcachegen.sh.in" "${wrapper}" @ONLY
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
      WORLD_READ WORLD_EXECUTE)
  set_target_properties(${target} PROPERTIES QT_QMLCACHEGEN_EXECUTABLE "${wrapper}")
endfunction()

# rcc writes each file's modification time into the resource data, and a clone's files are as new
# as the clone: its wrapper gives every file one fixed time. Nothing of ours reads those times.
function(hn_use_deterministic_rcc)
  get_target_property(real Qt6::rcc LOCATION)
  if(NOT real)
    return()
  endif()
  set(HN_QT_TOOL "${real}")
  set(wrapper "${CMAKE_BINARY_DIR}/tools-wrappers/rcc")
  configure_file("${PROJECT_SOURCE_DIR}/cmake/rcc.sh.in" "${wrapper}" @ONLY
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
      WORLD_READ WORLD_EXECUTE)
  get_target_property(configurations Qt6::rcc IMPORTED_CONFIGURATIONS)
  set_target_properties(Qt6::rcc PROPERTIES IMPORTED_LOCATION "${wrapper}")
  foreach(configuration IN LISTS configurations)
    set_target_properties(Qt6::rcc PROPERTIES IMPORTED_LOCATION_${configuration} "${wrapper}")
  endforeach()
endfunction()
