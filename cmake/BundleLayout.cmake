# The build output has the macOS application bundle layout on every OS, so
# the code that finds its resources is the same everywhere.
set(HN_BUNDLE_DIR "${CMAKE_BINARY_DIR}/HaulnetMacLauncher.app")
set(HN_CONTENTS_DIR "${HN_BUNDLE_DIR}/Contents")
set(HN_MACOS_DIR "${HN_CONTENTS_DIR}/MacOS")
set(HN_RESOURCES_DIR "${HN_CONTENTS_DIR}/Resources")
set(HN_CLI_DIR "${HN_RESOURCES_DIR}/CLI")
set(HN_CLI_DATA_DIR "${HN_CLI_DIR}/_internal/haulnet_cli")
# Developer tools (screenshots, the artwork's drawing program) sit beside the
# bundle, never in it; a tool that reads the bundle finds it at ../<bundle>.
set(HN_TOOLS_DIR "${CMAKE_BINARY_DIR}/tools")
# The test build of haulnet-cli (every host on 127.0.0.1), which the whole-program tests run.
set(HN_CLI_TESTHOSTS_DIR "${CMAKE_BINARY_DIR}/cli-testhosts/CLI")
file(MAKE_DIRECTORY "${HN_MACOS_DIR}" "${HN_CLI_DATA_DIR}")

# hn_copy_resources(<target> <destination dir> <source dir> FILES <relative paths...>)
# Copies files into the bundle whenever they change, as part of <target>.
function(hn_copy_resources target destination source)
  cmake_parse_arguments(ARG "" "" "FILES" ${ARGN})
  set(outputs)
  foreach(rel IN LISTS ARG_FILES)
    set(out "${destination}/${rel}")
    add_custom_command(OUTPUT "${out}"
      COMMAND ${CMAKE_COMMAND} -E copy_if_different "${source}/${rel}" "${out}"
      DEPENDS "${source}/${rel}"
      COMMENT "Bundling ${rel}")
    list(APPEND outputs "${out}")
  endforeach()
  add_custom_target(${target} ALL DEPENDS ${outputs})
endfunction()
