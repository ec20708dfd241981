# hn_check_no_stand_ins(<target>)
# Stops the configuration when <target>, or any library it links however
# indirectly, holds a test stand-in: a file of a fakes/ or fixtures/ folder,
# or one named Fake* or Scripted*. Stand-ins live in hn_platform_fakes and
# hn_ui_fixtures, which only the tests, the screenshot tool and the
# benchmarks link. Checked once every folder is read, so links added after
# the call count too.
function(hn_check_no_stand_ins target)
  cmake_language(EVAL CODE "
    cmake_language(DEFER DIRECTORY \"${CMAKE_SOURCE_DIR}\"
      CALL _hn_check_no_stand_ins_now \"${target}\")")
endfunction()

function(_hn_check_no_stand_ins_now target)
  set(seen)
  set(queue ${target})
  while(queue)
    list(POP_FRONT queue current)
    # Link items may be wrapped for the link line only.
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" current "${current}")
    if(NOT TARGET "${current}" OR current IN_LIST seen)
      continue()
    endif()
    list(APPEND seen "${current}")
    get_target_property(imported "${current}" IMPORTED)
    if(imported)
      continue()
    endif()
    get_target_property(sources "${current}" SOURCES)
    foreach(source IN LISTS sources)
      if(source MATCHES "(^|/)(fakes|fixtures)/|(^|/)(Fake|Scripted)[^/]*$")
        message(FATAL_ERROR
          "${target} links ${current}, which holds the test stand-in ${source}. "
          "Stand-ins belong in platform/fakes (hn_platform_fakes) or ui/fixtures "
          "(hn_ui_fixtures), which only tests and developer tools link.")
      endif()
    endforeach()
    foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(libs "${current}" ${property})
      if(libs)
        list(APPEND queue ${libs})
      endif()
    endforeach()
  endwhile()
endfunction()
