# Runs after CPack has made the app's package: puts the driver package that the build made for
# the app's resources beside it under Debian's file name (PACKAGE_VERSION_ARCH.deb), byte for
# byte, so that there is one driver build.
# CPACK_VELQUIN_DRIVER_PACKAGE is that file; CPACK_PACKAGE_DIRECTORY is where packages go.

if(NOT EXISTS "${CPACK_VELQUIN_DRIVER_PACKAGE}")
  message(FATAL_ERROR "No driver package at '${CPACK_VELQUIN_DRIVER_PACKAGE}': build the project first")
endif()
find_program(DPKG_DEB_PROGRAM dpkg-deb REQUIRED)
execute_process(
  COMMAND ${DPKG_DEB_PROGRAM} "--showformat=\${Package}_\${Version}_\${Architecture}" --show
          "${CPACK_VELQUIN_DRIVER_PACKAGE}"
  OUTPUT_VARIABLE file_stem OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(destination "${CPACK_PACKAGE_DIRECTORY}/${file_stem}.deb")
file(COPY_FILE "${CPACK_VELQUIN_DRIVER_PACKAGE}" "${destination}")
message(STATUS "CopyDriverPackage: ${destination} is the driver package of the app's resources")
