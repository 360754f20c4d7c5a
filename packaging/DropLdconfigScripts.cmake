# Run by cpack once the Debian package is made (CPACK_POST_BUILD_SCRIPTS). CPack gives a package whose
# library lies one folder below usr/lib a postinst and a postrm that call ldconfig, and has no switch
# to leave them out. Orvane opens its libraries by their full path, so the linker's cache has nothing
# to gain from them, and Debian's policy asks that private libraries are not put in it: the package
# is made again from its own tree without the two. Any other maintainer script is a fault here.
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
    if(NOT deb MATCHES "\\.deb$")
        continue()
    endif()
    set(tree ${deb}.tree)
    file(REMOVE_RECURSE ${tree})
    execute_process(COMMAND dpkg-deb -R ${deb} ${tree} COMMAND_ERROR_IS_FATAL ANY)
    foreach(script preinst postinst prerm postrm)
        set(path ${tree}/DEBIAN/${script})
        if(NOT EXISTS ${path})
            continue()
        endif()
        # CPack's script: the shell, set -e, and ldconfig when the package is configured or removed.
        file(READ ${path} text)
        if(NOT text MATCHES "^#!/bin/sh\n+set -e\n+if \\[ \"\\$1\" = \"(configure|remove)\" \\]; then\n[ \t]*ldconfig\nfi\n*$")
            message(FATAL_ERROR "The package's ${script} is not CPack's call of ldconfig:\n${text}")
        endif()
        file(REMOVE ${path})
    endforeach()
    execute_process(COMMAND dpkg-deb --root-owner-group -b ${tree} ${deb} OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
    file(REMOVE_RECURSE ${tree})
endforeach()
