# JUCE is not our code: its headers come in as system headers, and its own translation units (compiled
# once, into the shared code) build without warnings, so that every warning in a build is ours. GCC
# reports warnings from inlined framework code unless the whole inlining chain lies in system headers,
# which a module's .cpp, being the file compiled, never is: hence the second half.
get_property(wump_juce_targets GLOBAL PROPERTY _juce_module_names)
list(APPEND wump_juce_targets juce_vst3_headers juce_lilv_headers)
set(wump_juce_include_dirs "")
foreach(framework_target IN LISTS wump_juce_targets)
    if(NOT TARGET ${framework_target})
        continue()
    endif()
    get_target_property(dirs ${framework_target} INTERFACE_INCLUDE_DIRECTORIES)
    if(dirs)
        set_property(TARGET ${framework_target} APPEND PROPERTY INTERFACE_SYSTEM_INCLUDE_DIRECTORIES ${dirs})
        list(APPEND wump_juce_include_dirs ${dirs})
    endif()
    get_target_property(sources ${framework_target} INTERFACE_JUCE_MODULE_SOURCES)
    if(sources)
        set_source_files_properties(${sources} PROPERTIES COMPILE_OPTIONS -w)
    endif()
endforeach()
# wump_juce_headers passes the shared code's include folders on; its users need to know which are JUCE's.
list(REMOVE_DUPLICATES wump_juce_include_dirs)
set_property(TARGET wump_juce_headers APPEND PROPERTY INTERFACE_SYSTEM_INCLUDE_DIRECTORIES ${wump_juce_include_dirs})
