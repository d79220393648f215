# Release builds keep a little debug information (functions and lines: enough for a backtrace that
# names file and line), which the Debian package moves into a debug-symbol package of its own. Debug
# information leaves the generated code as it is, so the renders stay the same bits.
set(WUMP_RELEASE_DEBUG_FLAGS "-g1" CACHE STRING
    "Debug information of Release and MinSizeRel builds, e.g. -g for full (empty for none)")
if(WUMP_RELEASE_DEBUG_FLAGS AND NOT MSVC AND NOT CMAKE_CXX_COMPILER_FRONTEND_VARIANT STREQUAL "MSVC")
    separate_arguments(_wump_debug_flags UNIX_COMMAND "${WUMP_RELEASE_DEBUG_FLAGS}")
    add_compile_options("$<$<CONFIG:Release,MinSizeRel>:${_wump_debug_flags}>")
endif()
