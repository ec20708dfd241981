# Every compile goes through ccache when it is installed (scripts/install-deps.sh installs it).
# The cache lives outside the checkout (ccache's own default, ~/.cache/ccache, unless CCACHE_DIR
# says otherwise), and paths beneath the checkout are hashed relative to it, so a fresh clone in
# another folder reuses what an earlier clone compiled. HN_COMPILER_CACHE=OFF compiles without it.
option(HN_COMPILER_CACHE "Compile through ccache when it is installed" ON)
if(HN_COMPILER_CACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  find_program(HN_CCACHE ccache)
  if(HN_CCACHE)
    # base_dir makes the checkout's paths relative; hash_dir off keeps the build folder's own
    # place out of the hash (debug information then names the folder that first compiled a file).
    set(hn_launcher env "CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}" CCACHE_NOHASHDIR=1 "${HN_CCACHE}")
    set(CMAKE_C_COMPILER_LAUNCHER ${hn_launcher})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${hn_launcher})
  endif()
endif()
