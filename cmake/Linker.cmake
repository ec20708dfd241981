# Links with lld when it is installed (scripts/install-deps.sh installs it): a test program links
# in a fifth of the time GNU ld takes (the window tests: 0.6 s against 2.9 s), and a build with a
# warm compiler cache is mostly links. HN_LLD=OFF links with the compiler's default linker.
option(HN_LLD "Link with lld when it is installed" ON)
if(HN_LLD)
  find_program(HN_LD_LLD ld.lld)
  if(HN_LD_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()
