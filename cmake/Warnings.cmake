# Every warning in a build is ours. Our JUCE-free code takes WUMP_WARNING_FLAGS; what compiles
# against JUCE takes the framework's recommended warnings (through wump_juce).
if(CMAKE_CXX_COMPILER_ID STREQUAL "MSVC" OR CMAKE_CXX_COMPILER_FRONTEND_VARIANT STREQUAL "MSVC")
    set(WUMP_WARNING_FLAGS /W4)
else()
    set(WUMP_WARNING_FLAGS -Wall -Wextra)
endif()

# JUCE is not our code: its headers come in as system headers, and its own translation units build
# without warnings. GCC reports warnings from inlined framework code unless the whole inlining chain
# lies in system headers, which a module's .cpp, being the file compiled, never is: hence the -w.
# Source properties belong to a folder: this is called from the one that compiles the modules.
function(wump_quiet_framework)
    get_property(framework_targets GLOBAL PROPERTY _juce_module_names)
    list(APPEND framework_targets juce_vst3_headers juce_lilv_headers)
    foreach(framework_target IN LISTS framework_targets)
        if(NOT TARGET ${framework_target})
            continue()
        endif()
        get_target_property(dirs ${framework_target} INTERFACE_INCLUDE_DIRECTORIES)
        if(dirs)
            set_property(TARGET ${framework_target} APPEND PROPERTY INTERFACE_SYSTEM_INCLUDE_DIRECTORIES ${dirs})
        endif()
        get_target_property(sources ${framework_target} INTERFACE_JUCE_MODULE_SOURCES)
        if(sources)
            set_source_files_properties(${sources} PROPERTIES COMPILE_OPTIONS -w)
        endif()
    endforeach()
endfunction()
