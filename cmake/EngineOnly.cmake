# The JUCE-free libraries alone (base, the engine, the painter's pixel kernels, the knob automation),
# their tests and the raw-float render tool. This is what the cross builds (arm64, Windows) compile,
# and all they need.
add_subdirectory(kw)
add_subdirectory(io)
add_subdirectory(tools/engine-render)
if(WUMP_BUILD_TESTS)
    enable_testing()
    include(cmake/GoogleTest.cmake)
    add_subdirectory(tests/base)
    add_subdirectory(tests/dsp)
    add_subdirectory(tests/kw_paint)
    add_subdirectory(tests/folder_map)
endif()
