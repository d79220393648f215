# Installing and packaging: `cmake --install` puts the plug-ins in lib/vst3 and lib/lv2, the
# programs in bin and, on Linux, their manual pages, desktop entry, icons, AppStream data, bash
# completion and the package's documents in share under the prefix (packaging/); CPack makes a .deb
# (with a debug-symbol package beside it) and a .tar.gz of the same tree; `./wump install` stages
# that tree and copies the plug-ins and wump-render into the user's own folders (wump-user-install).

# Each artefact once: the target that builds it, and where the bundles appear.
set(WUMP_VST3_TARGET Wump_VST3)
set(WUMP_VST3_BUNDLE "${CMAKE_BINARY_DIR}/Wump_artefacts/$<CONFIG>/VST3/${WUMP_PRODUCT_NAME}.vst3")
set(WUMP_LV2_TARGET Wump_LV2) # its bundle folder is WUMP_LV2_BUNDLE_DIR (host/lv2)
set(WUMP_STANDALONE_TARGET Wump_Standalone)
set(WUMP_STANDALONE_NAME wump) # a command, in lower case like every other in bin
set(WUMP_RENDER_TARGET wump-render)

# Components, so that the user install can take the plug-ins and wump-render alone.
if(TARGET ${WUMP_VST3_TARGET})
    install(DIRECTORY "${WUMP_VST3_BUNDLE}" DESTINATION lib/vst3 COMPONENT plugins)
endif()
if(TARGET ${WUMP_LV2_TARGET})
    install(DIRECTORY "${WUMP_LV2_BUNDLE_DIR}" DESTINATION lib/lv2 COMPONENT plugins)
endif()
if(TARGET ${WUMP_STANDALONE_TARGET})
    install(PROGRAMS "$<TARGET_FILE:${WUMP_STANDALONE_TARGET}>" DESTINATION bin RENAME ${WUMP_STANDALONE_NAME}
            COMPONENT standalone)
endif()
if(WUMP_BUILD_TOOLS AND TARGET ${WUMP_RENDER_TARGET})
    install(TARGETS ${WUMP_RENDER_TARGET} RUNTIME DESTINATION bin COMPONENT render)
endif()

# `cmake --install --strip` (and so the .tar.gz) strips what install(TARGETS) leaves alone: the
# Standalone under its command's name and the modules inside the bundles.
function(wump_install_strip component)
    set(globs "")
    foreach(pattern IN LISTS ARGN)
        string(APPEND globs " \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${pattern}\"")
    endforeach()
    install(CODE "if(CMAKE_INSTALL_DO_STRIP)
        file(GLOB_RECURSE _wump_binaries ${globs})
        foreach(_binary IN LISTS _wump_binaries)
            execute_process(COMMAND \"${CMAKE_STRIP}\" \"\${_binary}\" COMMAND_ERROR_IS_FATAL ANY)
        endforeach()
    endif()" COMPONENT ${component})
endfunction()
if(CMAKE_STRIP)
    get_filename_component(_wump_lv2_bundle "${WUMP_LV2_BUNDLE_DIR}" NAME)
    wump_install_strip(plugins "lib/vst3/${WUMP_PRODUCT_NAME}.vst3/*.so" "lib/lv2/${_wump_lv2_bundle}/*.so")
    wump_install_strip(standalone "bin/${WUMP_STANDALONE_NAME}")
endif()

if(UNIX AND NOT APPLE)
    add_subdirectory(packaging)
endif()

# The per-user install recognises Wump's own files by what only they carry: the LV2 manifest names
# Wump's URI, the binaries carry the maker's name beside their own.
configure_file(${CMAKE_CURRENT_LIST_DIR}/wump-user-install.in ${CMAKE_BINARY_DIR}/wump-user-install @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
                                WORLD_EXECUTE)

set(CPACK_PACKAGE_NAME wump)
set(CPACK_PACKAGE_VENDOR "${WUMP_COMPANY_NAME}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
# Debian's synopsis is short and starts without an article; hosts keep showing WUMP_DESCRIPTION.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "one-knob FET compressor for drum room microphones")
if(WUMP_PACKAGE_DESCRIPTION_FILE)
    set(CPACK_PACKAGE_DESCRIPTION_FILE "${WUMP_PACKAGE_DESCRIPTION_FILE}")
endif()
set(CPACK_PACKAGE_HOMEPAGE_URL "${WUMP_MAKER_WEBSITE}")
set(CPACK_GENERATOR DEB TGZ)
set(CPACK_PACKAGE_FILE_NAME "wump-${PROJECT_VERSION}-${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}")
# Per generator: the .tar.gz strips its binaries, the .deb strips its own into wump-dbgsym.
set(CPACK_PROJECT_CONFIG_FILE "${PROJECT_SOURCE_DIR}/packaging/CPackOptions.cmake")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The revision is the newest entry's of packaging/changelog; the maintainer is the maker, with the
# maker's mail (cmake/Identity.cmake).
set(CPACK_DEBIAN_PACKAGE_RELEASE "${WUMP_PACKAGE_REVISION}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${WUMP_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
set(CPACK_POST_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/packaging/DebugSymbols.cmake")
# The libraries the binaries link (ALSA, FreeType, the codecs) become the package's dependencies; by
# hand: the X11 libraries the framework opens at run time, and the fonts.conf it reads to find the
# font folders, which brings a font with it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libx11-6, libxext6, libxcursor1, libxinerama1, libxrender1, libxrandr2, fontconfig-config")
# JACK's library, which the Standalone opens when it runs (cmake/Juce.cmake), is recommended: it is
# small and without it the Audio window's JACK has nothing to open, yet the plug-ins and ALSA need
# none of it. A JACK server is only suggested: it is the machine's choice (PipeWire's JACK serves as
# well), and jackd2 brings a debconf question and tools of its own.
if(WUMP_JACK_INCLUDE_DIR)
    set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libjack-jackd2-0 | libjack-0.125")
    set(CPACK_DEBIAN_PACKAGE_SUGGESTS "jackd2 | pipewire-jack")
endif()
include(CPack)
