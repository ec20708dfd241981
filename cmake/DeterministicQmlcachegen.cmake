# qmlcachegen orders parts of the C++ it writes by hash and by address, so the same view gives
# another source at every run, and the compiler cache could never serve the views' objects. A
# wrapper runs it with Qt's hash seed fixed and, where the system allows, without address
# randomization, so the same view gives the same source.
function(hn_use_deterministic_qmlcachegen target)
  get_target_property(real Qt6::qmlcachegen LOCATION)
  if(NOT real)
    return()
  endif()
  set(HN_QMLCACHEGEN "${real}")
  set(wrapper "${CMAKE_BINARY_DIR}/tools-wrappers/qmlcachegen")
  configure_file("${PROJECT_SOURCE_DIR}/cmake/qmlcachegen.sh.in" "${wrapper}" @ONLY
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
      WORLD_READ WORLD_EXECUTE)
  set_target_properties(${target} PROPERTIES QT_QMLCACHEGEN_EXECUTABLE "${wrapper}")
endfunction()
