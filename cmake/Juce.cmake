# JUCE from Debian's package (the default), or from a JUCE source tree given as
# -DWUMP_JUCE_DIR=/path/to/JUCE (macOS, Windows, or any other version).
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
