# Installing and packaging: `cmake --install` puts the plug-ins in lib/vst3 and lib/lv2 and the
# programs in bin under the prefix; CPack makes a .deb and a .tar.gz of the same tree; `./wump install`
# stages that tree and copies it into the user's own plug-in folders (wump-user-install).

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

# The per-user install recognises Wump's own files by what only they carry: the LV2 manifest names
# Wump's URI, the binaries carry the maker's name beside their own.
configure_file(${CMAKE_CURRENT_LIST_DIR}/wump-user-install.in ${CMAKE_BINARY_DIR}/wump-user-install @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
                                WORLD_EXECUTE)

set(CPACK_PACKAGE_NAME wump)
set(CPACK_PACKAGE_VENDOR "${WUMP_COMPANY_NAME}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${WUMP_DESCRIPTION}")
set(CPACK_PACKAGE_HOMEPAGE_URL "${WUMP_MAKER_WEBSITE}")
set(CPACK_GENERATOR DEB TGZ)
set(CPACK_PACKAGE_FILE_NAME "wump-${PROJECT_VERSION}-${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${WUMP_COMPANY_NAME}")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
# The libraries the binaries link (ALSA, FreeType, the codecs) become the package's dependencies; the
# X11 libraries the framework opens at run time are named by hand.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libx11-6, libxext6, libxcursor1, libxinerama1, libxrender1, libxrandr2")
include(CPack)
