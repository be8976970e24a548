# Every folder of a library is on its users' include path, so two headers of one name would
# be told apart only by the order of those paths. velquin_check_unique_headers() fails the
# configuration, naming both files, when two headers of the tree share a file name.
function(velquin_check_unique_headers)
  file(GLOB_RECURSE headers LIST_DIRECTORIES false RELATIVE ${PROJECT_SOURCE_DIR}
    ${PROJECT_SOURCE_DIR}/app/*.h ${PROJECT_SOURCE_DIR}/filter/*.h
    ${PROJECT_SOURCE_DIR}/testing/*.h ${PROJECT_SOURCE_DIR}/bench/*.h)
  set(seen_names)
  foreach(header IN LISTS headers)
    get_filename_component(name ${header} NAME)
    list(FIND seen_names ${name} at)
    if(at GREATER -1)
      list(GET seen_paths ${at} first)
      message(FATAL_ERROR "Two headers are named ${name}: ${first} and ${header}; rename one")
    endif()
    list(APPEND seen_names ${name})
    list(APPEND seen_paths ${header})
  endforeach()
endfunction()
