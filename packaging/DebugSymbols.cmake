# Runs after CPack has made the .deb and its debug-symbol package (CPACK_POST_BUILD_SCRIPTS), and
# mends the latter as Debian's own debug packages are made: CPack 3.25 lists the files in its md5sums
# by the absolute path of its staging folder, makes the .debug files executable and gives the
# package no documents, where Debian's point to those of the package whose symbols they hold.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
    return()
endif()
find_program(DPKG_DEB dpkg-deb REQUIRED)
foreach(package IN LISTS CPACK_PACKAGE_FILES)
    if(NOT package MATCHES "/(([^/_]+)-dbgsym)_[^/]*\\.ddeb$")
        continue()
    endif()
    set(name "${CMAKE_MATCH_1}")
    set(owner "${CMAKE_MATCH_2}")
    set(tree "${package}.tree")
    file(REMOVE_RECURSE "${tree}")
    execute_process(COMMAND ${DPKG_DEB} --raw-extract "${package}" "${tree}" COMMAND_ERROR_IS_FATAL ANY)

    file(GLOB_RECURSE debug_files RELATIVE "${tree}" "${tree}/usr/lib/debug/*.debug")
    list(SORT debug_files)
    set(sums "")
    foreach(file IN LISTS debug_files)
        file(CHMOD "${tree}/${file}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
        file(MD5 "${tree}/${file}" sum)
        string(APPEND sums "${sum}  ${file}\n")
    endforeach()
    file(WRITE "${tree}/DEBIAN/md5sums" "${sums}")
    file(MAKE_DIRECTORY "${tree}/usr/share/doc")
    file(CREATE_LINK "${owner}" "${tree}/usr/share/doc/${name}" SYMBOLIC)

    # xz's fastest level: a sixth of the default's time, 15 % larger.
    execute_process(COMMAND ${DPKG_DEB} --root-owner-group -Zxz -z1 --build "${tree}" "${package}" OUTPUT_QUIET
                    COMMAND_ERROR_IS_FATAL ANY)
    file(REMOVE_RECURSE "${tree}")
endforeach()
