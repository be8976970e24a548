# libFuzzer targets, built only in the "fuzz" preset (clang with -fsanitize=fuzzer, ASan and
# UBSan). Each target names the folder of its committed seed corpus; the build writes the list
# of targets and corpora to ${CMAKE_BINARY_DIR}/fuzzers.txt, which scripts/fuzz reads.
#
#   velquin_add_fuzzer(NAME SOURCES a.cpp ... LIBRARIES lib ... CORPUS folder)
#
# Outside the fuzz preset the function does nothing, so the ordinary builds never need clang.

option(VELQUIN_FUZZ "Build the libFuzzer targets (clang only)" OFF)

if(VELQUIN_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "VELQUIN_FUZZ needs clang (libFuzzer); use the fuzz preset")
  endif()
  # The instrumentation of everything the targets link comes with velquin_flags
  # (cmake/ProjectFlags.cmake).
  add_custom_target(fuzzers)
  set_property(GLOBAL PROPERTY VELQUIN_FUZZER_LIST "")
endif()

function(velquin_add_fuzzer name)
  cmake_parse_arguments(PARSE_ARGV 1 F "" "CORPUS" "SOURCES;LIBRARIES")
  if(NOT VELQUIN_FUZZ)
    return()
  endif()
  if(NOT F_SOURCES OR NOT F_CORPUS)
    message(FATAL_ERROR "velquin_add_fuzzer(${name}): SOURCES and CORPUS are required")
  endif()
  get_filename_component(corpus "${F_CORPUS}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  add_executable(${name} ${F_SOURCES})
  target_link_libraries(${name} PRIVATE velquin_flags ${F_LIBRARIES})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  add_dependencies(fuzzers ${name})
  set_property(GLOBAL APPEND PROPERTY VELQUIN_FUZZER_LIST "${name} $<TARGET_FILE:${name}> ${corpus}")
endfunction()

# Called once at the end of the top-level CMakeLists.txt.
function(velquin_write_fuzzer_list)
  if(NOT VELQUIN_FUZZ)
    return()
  endif()
  get_property(list GLOBAL PROPERTY VELQUIN_FUZZER_LIST)
  string(REPLACE ";" "\n" lines "${list}")
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/fuzzers.txt CONTENT "${lines}\n")
endfunction()
