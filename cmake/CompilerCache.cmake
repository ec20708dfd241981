# Every compile goes through ccache when it is installed (scripts/install-deps.sh installs it).
# The project has a cache of its own outside the checkout, sized for its gcc and clang builds
# together, and paths beneath the checkout are hashed relative to it, so a fresh clone in
# another folder reuses what an earlier clone compiled. HN_COMPILER_CACHE=OFF compiles without.
option(HN_COMPILER_CACHE "Compile through ccache when it is installed" ON)
set(HN_COMPILER_CACHE_DIR "$ENV{HOME}/.cache/haulnet-ccache" CACHE PATH
  "Folder of the project's compiler cache (outside the checkout)")
set(HN_COMPILER_CACHE_SIZE "16G" CACHE STRING "Largest size of the project's compiler cache")
if(HN_COMPILER_CACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  find_program(HN_CCACHE ccache)
  if(HN_CCACHE)
    # hash_dir off keeps the build folder's own place out of the hash; debug information then
    # names the folder that first compiled a file.
    set(hn_launcher env
      "CCACHE_DIR=${HN_COMPILER_CACHE_DIR}"
      "CCACHE_MAXSIZE=${HN_COMPILER_CACHE_SIZE}"
      "CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}"
      CCACHE_NOHASHDIR=1
      "${HN_CCACHE}")
    set(CMAKE_C_COMPILER_LAUNCHER ${hn_launcher})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${hn_launcher})
  endif()
endif()
