# JUCE from Debian's package (the default), or from a JUCE source tree given as
# -DWUMP_JUCE_DIR=/path/to/JUCE (macOS, Windows, or any other version); and its modules compiled
# once, into wump_juce, which everything that uses the framework links.
set(WUMP_JUCE_DIR "" CACHE PATH "A JUCE source tree to build with; empty uses the installed JUCE package")
if(WUMP_JUCE_DIR)
    add_subdirectory("${WUMP_JUCE_DIR}" "${CMAKE_BINARY_DIR}/JUCE" EXCLUDE_FROM_ALL)
else()
    find_package(JUCE CONFIG REQUIRED)
endif()

# JUCE's own trees carry the codec and image libraries inside its modules; Debian's package removes
# them and expects the system's, which then have to be linked.
add_library(wump_juce_codecs INTERFACE)
if(NOT EXISTS "${JUCE_MODULES_DIR}/juce_audio_formats/codecs/flac")
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(JUCE_DEPS REQUIRED IMPORTED_TARGET
        flac vorbis vorbisenc vorbisfile ogg libpng libjpeg zlib)
    target_link_libraries(wump_juce_codecs INTERFACE PkgConfig::JUCE_DEPS)
endif()
# The tools and tests that ask pkg-config for other libraries.
find_package(PkgConfig)

# The modules' sources come in through the private link and are compiled here alone: a private
# link passes on only the libraries to link, never the sources. What they declare about themselves
# (the modules available, the build's settings, their include folders, as system headers) is passed
# on by hand, without the formats' switches: each format wrapper sets its own. Plugin.cmake adds the
# plug-in's identity and formats, so that the modules compile as the plug-in ships them.
add_library(wump_juce STATIC)
target_link_libraries(wump_juce
    PRIVATE
        juce::juce_audio_utils
    PUBLIC
        wump_juce_codecs
        juce::juce_recommended_config_flags
        juce::juce_recommended_warning_flags)
target_compile_definitions(wump_juce
    PUBLIC
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_VST3_CAN_REPLACE_VST2=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        JUCE_MODAL_LOOPS_PERMITTED=0
        JUCE_SILENCE_XCODE_15_LINKER_WARNING=1
    INTERFACE
        $<FILTER:$<TARGET_PROPERTY:wump_juce,COMPILE_DEFINITIONS>,EXCLUDE,^JucePlugin_Build_>)
# JACK beside ALSA on Linux. The framework loads libjack when the program runs, so the build needs
# only its headers, and a machine without JACK runs every binary all the same.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    find_path(WUMP_JACK_INCLUDE_DIR jack/jack.h)
    if(NOT WUMP_JACK_INCLUDE_DIR)
        message(FATAL_ERROR "JACK's headers (jack/jack.h) are missing: install libjack-jackd2-dev")
    endif()
    target_compile_definitions(wump_juce PUBLIC JUCE_JACK=1)
    target_include_directories(wump_juce PRIVATE ${WUMP_JACK_INCLUDE_DIR})
endif()
target_include_directories(wump_juce SYSTEM INTERFACE $<TARGET_PROPERTY:wump_juce,INCLUDE_DIRECTORIES>)
# As the plug-in's binaries hold them: no framework symbol leaves a plug-in to be bound to another copy.
set_target_properties(wump_juce PROPERTIES
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN TRUE)
wump_quiet_framework()
