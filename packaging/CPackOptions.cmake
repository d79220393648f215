# CPack's settings per generator: the .tar.gz carries stripped binaries; the .deb strips its own and
# keeps their debug information in the debug-symbol package beside it.
if(CPACK_GENERATOR STREQUAL "TGZ")
    set(CPACK_STRIP_FILES TRUE)
endif()
