# Compiling several sources as one saves what they share: most of a file's compile is its headers
# (the standard library, Qt, gtest). HN_UNITY (on in the ci and asan presets, which build everything
# once) compiles each test program, and the views' generated sources in a few batches, that way; a
# development build keeps one compile per file, so a change recompiles only its own file.
option(HN_UNITY "Compile test programs and the views' generated sources in few large units" OFF)
# HN_UNITY_LIBRARIES (on in the asan preset only) compiles the project's libraries in batches too
# (the engine under the sanitizers: 448 s of compiles one file at a time, 111 s in batches). The
# gcc build keeps one compile per library file, as a development or release build compiles them,
# so it still sees every file build with its own includes alone.
option(HN_UNITY_LIBRARIES "Compile each library in batches of files (sanitizer build)" OFF)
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

# hn_unity_batches(<target> <folder> <size> <sources...>)
# Compiles <sources> of <target> in batches of <size>, in the order given: each batch is a source
# <folder>/<folder name>_<n>.cpp written by hn_unity_source, named from its own folder; the
# sources themselves stay in the target as headers.
function(hn_unity_batches target folder size)
  set(sources ${ARGN})
  set_source_files_properties(${sources} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
  get_filename_component(name "${folder}" NAME)
  list(LENGTH sources count)
  set(first 0)
  set(batch 0)
  while(first LESS count)
    list(SUBLIST sources ${first} ${size} in_batch)
    set(unity "${folder}/${name}_${batch}.cpp")
    hn_unity_source("${unity}" "${folder}" ${in_batch})
    target_sources(${target} PRIVATE "${unity}")
    math(EXPR first "${first} + ${size}")
    math(EXPR batch "${batch} + 1")
  endwhile()
endfunction()
