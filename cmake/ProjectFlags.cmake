# The compiler and linker flags of the project's own targets, as interface targets that each
# target links (target_link_libraries(<target> PRIVATE velquin_flags)). Nothing is set globally,
# so a target that must stay uninstrumented links velquin_warnings alone instead of undoing
# flags.
#
#   velquin_warnings    -Wall -Wextra, and -Werror with VELQUIN_WERROR (dev preset, CI)
#   velquin_sanitizers  ASan and UBSan with VELQUIN_SANITIZE; with VELQUIN_FUZZ also the
#                       libFuzzer coverage instrumentation
#   velquin_flags       both; what every project target links
#
# velquin_check_project_flags(), called at the end of the top-level CMakeLists.txt, stops the
# configuration when a compiled target of the tree links neither.

add_library(velquin_warnings INTERFACE)
target_compile_options(velquin_warnings INTERFACE -Wall -Wextra)
if(VELQUIN_WERROR)
  target_compile_options(velquin_warnings INTERFACE -Werror)
endif()

add_library(velquin_sanitizers INTERFACE)
if(VELQUIN_FUZZ)
  # Everything the fuzz targets link is instrumented for coverage and the sanitizers; the fuzz
  # targets themselves add -fsanitize=fuzzer at link time (cmake/Fuzz.cmake).
  target_compile_options(velquin_sanitizers INTERFACE
    -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
    -fno-omit-frame-pointer)
  target_link_options(velquin_sanitizers INTERFACE -fsanitize=address,undefined)
elseif(VELQUIN_SANITIZE)
  target_compile_options(velquin_sanitizers INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(velquin_sanitizers INTERFACE -fsanitize=address,undefined)
endif()

add_library(velquin_flags INTERFACE)
target_link_libraries(velquin_flags INTERFACE velquin_warnings velquin_sanitizers)

function(_velquin_collect_targets directory out)
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    _velquin_collect_targets(${subdirectory} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(velquin_check_project_flags)
  _velquin_collect_targets(${PROJECT_SOURCE_DIR} targets)
  set(missing "")
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      continue()
    endif()
    get_target_property(links ${target} LINK_LIBRARIES)
    if(NOT "velquin_flags" IN_LIST links AND NOT "velquin_warnings" IN_LIST links)
      list(APPEND missing ${target})
    endif()
  endforeach()
  if(missing)
    list(JOIN missing ", " names)
    message(FATAL_ERROR
      "These targets link neither velquin_flags nor velquin_warnings (cmake/ProjectFlags.cmake): ${names}")
  endif()
endfunction()
