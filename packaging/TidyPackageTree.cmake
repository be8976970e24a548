# Runs inside CPack after the install step and before the packages are made (as debhelper's
# dh_fixperms and dh_compress do), so the packages are the same whatever the build machine's
# umask or the install rules' defaults:
#   - every folder 0755; every file 0644, or 0755 when any execute bit is set (no set-id bits,
#     nothing group- or world-writable);
#   - manual pages and the Debian changelogs compressed with gzip -9n.
# CPACK_TEMPORARY_INSTALL_DIRECTORY is the staged tree of all components.

if(NOT IS_DIRECTORY "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
  message(FATAL_ERROR "No staged tree at '${CPACK_TEMPORARY_INSTALL_DIRECTORY}'")
endif()
find_program(GZIP_PROGRAM gzip REQUIRED)

file(GLOB_RECURSE files LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
set(compressed 0)
foreach(path IN LISTS files)
  if(IS_SYMLINK "${path}" OR NOT (path MATCHES "/share/man/[^/]+/[^/]+\\.[0-9][^/.]*$" OR
                                   path MATCHES "/share/doc/[^/]+/changelog$"))
    continue()
  endif()
  execute_process(COMMAND ${GZIP_PROGRAM} -9 -n -f "${path}" COMMAND_ERROR_IS_FATAL ANY)
  math(EXPR compressed "${compressed} + 1")
endforeach()
message(STATUS "TidyPackageTree: ${compressed} file(s) compressed, modes fixed")

file(GLOB_RECURSE entries LIST_DIRECTORIES true "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(path IN LISTS entries)
  if(IS_SYMLINK "${path}")
    continue()
  elseif(IS_DIRECTORY "${path}")
    file(CHMOD "${path}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
         GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  else()
    execute_process(COMMAND stat -c %a "${path}" OUTPUT_VARIABLE mode
                    OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX MATCH "[0-7][0-7][0-7]$" mode "${mode}")
    if(NOT mode MATCHES "[1357]")
      file(CHMOD "${path}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    else()
      file(CHMOD "${path}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
           GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    endif()
  endif()
endforeach()
