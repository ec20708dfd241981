# Compiling several sources as one saves what they share: most of a file's compile is its headers
# (the standard library, Qt, gtest). HN_UNITY (on in the ci and asan presets, which build everything
# once) compiles each test program, and the views' generated sources in a few batches, that way; a
# development build keeps one compile per file, so a change recompiles only its own file.
option(HN_UNITY "Compile test programs and the views' generated sources in few large units" OFF)
#
# hn_unity_source(<file> <folder> <sources...>)
# Writes <file>, which includes each source by its path from <folder>: the file's own folder or one
# on the include path of its compile, never an absolute path, so the text is the same in every
# clone and the compiler cache serves it. The file is written only when its text changes.
function(hn_unity_source file folder)
  get_filename_component(name "${file}" NAME_WE)
  set(text "// ${name}: sources compiled together.\n")
  foreach(source IN LISTS ARGN)
    get_filename_component(path "${source}" ABSOLUTE)
    file(RELATIVE_PATH path "${folder}" "${path}")
    string(APPEND text "#include \"${path}\"\n")
  endforeach()
  file(CONFIGURE OUTPUT "${file}" CONTENT "${text}")
endfunction()
