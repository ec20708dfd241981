# Warnings are on for every target of the project and kept clean.
add_library(hn_warnings INTERFACE)
target_compile_options(hn_warnings INTERFACE -Wall -Wextra -Wpedantic)
if(HN_WARNINGS_AS_ERRORS)
  target_compile_options(hn_warnings INTERFACE -Werror)
endif()
