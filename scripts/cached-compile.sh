#!/bin/sh
# The compilers' launcher (scripts/configure.sh sets it where ccache is
# installed): ccache, set so that every clone of the project on the machine
# shares one cache, paths taken relative to the clone and the folder
# names left out of the key, and so that the precompiled headers of the
# tests are cached too (pch_defines, time_macros: the only date compiled in
# is in the archive reader's debug log header).
#   cached-compile.sh COMPILER ARGUMENT...
CCACHE_BASEDIR="$(cd "$(dirname "$0")/.." && pwd)" CCACHE_NOHASHDIR=1 \
  CCACHE_SLOPPINESS=pch_defines,time_macros \
  exec ccache "$@"
