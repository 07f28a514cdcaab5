# SPDX-License-Identifier: MIT
# Run by cpack after it has made the Debian package (CPACK_POST_BUILD_SCRIPTS): adds the control
# field "Multi-Arch: foreign", which CPack of CMake 3.25 cannot write, by unpacking the package
# with dpkg-deb -R and building it again with dpkg-deb -b (which checks the control file too).
# The files keep their times; the archive's own times follow SOURCE_DATE_EPOCH where it is set.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
    return()
endif()
foreach(package IN LISTS CPACK_PACKAGE_FILES)
    set(tree ${CPACK_TOPLEVEL_DIRECTORY}/multi-arch-tree)
    file(REMOVE_RECURSE ${tree})
    execute_process(COMMAND dpkg-deb -R ${package} ${tree} COMMAND_ERROR_IS_FATAL ANY)
    file(READ ${tree}/DEBIAN/control control)
    if(NOT control MATCHES "\nMulti-Arch:")
        string(REPLACE "\nPriority:" "\nMulti-Arch: foreign\nPriority:" control "${control}")
        file(WRITE ${tree}/DEBIAN/control "${control}")
    endif()
    execute_process(COMMAND dpkg-deb --root-owner-group -b ${tree} ${package}
                    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
    file(REMOVE_RECURSE ${tree})
endforeach()
