# HN_SANITIZE=ON builds every target of the project, tests and tools included,
# with AddressSanitizer (LeakSanitizer with it) and UndefinedBehaviorSanitizer.
# Undefined behaviour stops the program like a memory error does, so a test
# cannot pass over it. The asan preset turns this on with clang; the options
# the runtimes read at start are set by that preset's tests, not here.
option(HN_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(HN_SANITIZE)
  set(hn_sanitizer_flags
    -fsanitize=address,undefined
    -fno-sanitize-recover=all
    -fno-omit-frame-pointer)
  add_compile_options(${hn_sanitizer_flags})
  add_link_options(${hn_sanitizer_flags})
endif()
