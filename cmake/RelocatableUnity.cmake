# Unity builds whose files name their sources by relative path.
#
# CMake's own unity files include each source by its absolute path, so every
# clone of the project compiles files with other contents, and ccache
# (scripts/cached-compile.sh) must preprocess each one before it finds it in
# its cache. The files written here include the same sources, in batches of
# eight as CMake does, by a path relative to the unity file: they are the
# same in every clone, and a fresh clone's build finds them in the cache at
# once.
#
#   q2_relocatable_unity_builds()
#     once, at the end of the top-level CMakeLists.txt: every target of the
#     project with UNITY_BUILD on gets these files instead of CMake's. A
#     source with SKIP_UNITY_BUILD_INCLUSION, or with compile options or
#     definitions of its own, is compiled alone, as with CMake's.
set(Q2_UNITY_BATCH_SIZE 8)

function(q2_collect_targets directory out)
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    q2_collect_targets(${subdirectory} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(q2_relocatable_unity_build target)
  get_target_property(type ${target} TYPE)
  if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
    return()
  endif()
  get_target_property(unity ${target} UNITY_BUILD)
  if(NOT unity)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  get_target_property(binary_dir ${target} BINARY_DIR)
  set(batchable "")
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "\\.(cpp|cc|cxx)$")
      continue()
    endif()
    # Source properties are looked up by absolute path: a relative one would
    # be taken from this (the top) folder, not the target's.
    get_filename_component(source ${source} ABSOLUTE BASE_DIR ${source_dir})
    get_source_file_property(skip ${source} TARGET_DIRECTORY ${target} SKIP_UNITY_BUILD_INCLUSION)
    get_source_file_property(generated ${source} TARGET_DIRECTORY ${target} GENERATED)
    get_source_file_property(options ${source} TARGET_DIRECTORY ${target} COMPILE_OPTIONS)
    get_source_file_property(definitions ${source} TARGET_DIRECTORY ${target} COMPILE_DEFINITIONS)
    if(skip OR generated OR options OR definitions)
      continue()
    endif()
    list(APPEND batchable ${source})
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD OFF)
  list(LENGTH batchable count)
  if(count LESS 2)
    return()
  endif()
  set(folder ${binary_dir}/CMakeFiles/${target}.dir/RelativeUnity)
  set(unity_files "")
  set(index 0)
  while(index LESS count)
    list(SUBLIST batchable ${index} ${Q2_UNITY_BATCH_SIZE} batch)
    set(batch_text "/* written by cmake/RelocatableUnity.cmake */\n")
    foreach(source IN LISTS batch)
      file(RELATIVE_PATH relative ${folder} ${source})
      string(APPEND batch_text "#include \"${relative}\"\n")
      set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
    endforeach()
    math(EXPR number "${index} / ${Q2_UNITY_BATCH_SIZE}")
    file(CONFIGURE OUTPUT ${folder}/unity_${number}.cxx CONTENT "${batch_text}" @ONLY)
    list(APPEND unity_files ${folder}/unity_${number}.cxx)
    math(EXPR index "${index} + ${Q2_UNITY_BATCH_SIZE}")
  endwhile()
  target_sources(${target} PRIVATE ${unity_files})
endfunction()

function(q2_relocatable_unity_builds)
  q2_collect_targets(${CMAKE_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    q2_relocatable_unity_build(${target})
  endforeach()
endfunction()
