# Copies the resources folder SOURCE into DEST (files that changed only), keeping modes.
file(GLOB_RECURSE files RELATIVE ${SOURCE} ${SOURCE}/*)
foreach(f ${files})
  if(f STREQUAL "CMakeLists.txt")
    continue()
  endif()
  get_filename_component(dir ${DEST}/${f} DIRECTORY)
  file(COPY ${SOURCE}/${f} DESTINATION ${dir} USE_SOURCE_PERMISSIONS)
endforeach()
