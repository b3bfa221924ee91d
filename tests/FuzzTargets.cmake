# The libFuzzer targets: built by clang with AddressSanitizer and
# UndefinedBehaviorSanitizer into build/fuzz/NAME while the build runs, and
# run by the suite for Q2_FUZZ_SECONDS each (scripts/run-fuzzer.sh), labelled
# fuzz. Only when clang's fuzzer runtime is installed (libclang-rt-dev), and
# not in the sanitizer build (build/ runs them, sanitized already).
#
#   q2_fuzz_test(NAME CORPUS_DIR SOURCE... [-IDIR...] [-lLIB...])
#     declares one target and its test; -I adds an include folder, -l a
#     library to link.
#   q2_add_fuzz_builds()
#     once, after every q2_fuzz_test: the build steps of all the targets.
#
# The project's compiler is not clang, so the steps are custom commands.
# Each source is compiled once into build/fuzz/obj/, whichever targets share
# it (most of them read archives), then every target links its objects.
set(Q2_FUZZ_SECONDS 30 CACHE STRING "Seconds that the test suite runs each fuzz target")
set(Q2_FUZZ_DIR ${CMAKE_BINARY_DIR}/fuzz)
set(Q2_FUZZ_FLAGS -std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
    -fmacro-prefix-map=${CMAKE_SOURCE_DIR}/=)

find_program(Q2_CLANGXX clang++)
set(Q2_FUZZ_RUNTIME "")
if(Q2_CLANGXX)
  execute_process(COMMAND ${Q2_CLANGXX} -print-file-name=libclang_rt.fuzzer-${CMAKE_SYSTEM_PROCESSOR}.a
                  OUTPUT_VARIABLE Q2_FUZZ_RUNTIME OUTPUT_STRIP_TRAILING_WHITESPACE)
endif()
if(Q2_SANITIZE)
  message(STATUS "Fuzz targets left out of the sanitizer build")
  set(Q2_FUZZ OFF)
elseif(Q2_FUZZ_RUNTIME AND EXISTS "${Q2_FUZZ_RUNTIME}")
  message(STATUS "Fuzz targets: built with ${Q2_CLANGXX}, ${Q2_FUZZ_SECONDS} s each")
  set(Q2_FUZZ ON)
else()
  message(STATUS "Fuzz targets left out: no clang++ with its fuzzer runtime (install clang libclang-rt-dev)")
  set(Q2_FUZZ OFF)
endif()

function(q2_fuzz_test name corpus)
  if(NOT Q2_FUZZ)
    return()
  endif()
  set(sources "")
  set(libraries "")
  foreach(argument IN LISTS ARGN)
    if(argument MATCHES "^-I")
      # One include path for all the objects, so a source shared by
      # several targets is compiled the same way for each.
      set_property(GLOBAL APPEND PROPERTY Q2_FUZZ_INCLUDES ${argument})
    elseif(argument MATCHES "^-l")
      list(APPEND libraries ${argument})
    else()
      list(APPEND sources ${argument})
    endif()
  endforeach()
  set_property(GLOBAL APPEND PROPERTY Q2_FUZZ_TARGETS ${name})
  set_property(GLOBAL PROPERTY Q2_FUZZ_SOURCES_${name} ${sources})
  set_property(GLOBAL PROPERTY Q2_FUZZ_LIBRARIES_${name} ${libraries})

  add_test(NAME ${name}
           COMMAND sh ${CMAKE_SOURCE_DIR}/scripts/run-fuzzer.sh ${Q2_FUZZ_DIR}/${name} ${Q2_FUZZ_SECONDS} ${corpus})
  set_tests_properties(${name} PROPERTIES TIMEOUT 900 LABELS fuzz COST 500)
endfunction()

function(q2_add_fuzz_builds)
  if(NOT Q2_FUZZ)
    return()
  endif()
  get_property(targets GLOBAL PROPERTY Q2_FUZZ_TARGETS)
  get_property(includes GLOBAL PROPERTY Q2_FUZZ_INCLUDES)
  list(REMOVE_DUPLICATES includes)
  # ccache, when the build uses it, serves these compiles too.
  set(compile ${CMAKE_CXX_COMPILER_LAUNCHER} ${Q2_CLANGXX} ${Q2_FUZZ_FLAGS} -I${CMAKE_SOURCE_DIR} ${includes})

  set(compiled "")
  set(programs "")
  foreach(name IN LISTS targets)
    get_property(sources GLOBAL PROPERTY Q2_FUZZ_SOURCES_${name})
    get_property(libraries GLOBAL PROPERTY Q2_FUZZ_LIBRARIES_${name})
    set(objects "")
    foreach(source IN LISTS sources)
      file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${source})
      set(object ${Q2_FUZZ_DIR}/obj/${relative}.o)
      if(NOT object IN_LIST compiled)
        get_filename_component(folder ${object} DIRECTORY)
        file(MAKE_DIRECTORY ${folder})
        add_custom_command(OUTPUT ${object}
                           COMMAND ${compile} -MD -MF ${object}.d -c ${source} -o ${object}
                           DEPENDS ${source} DEPFILE ${object}.d
                           COMMENT "Compiling ${relative} for the fuzz targets" VERBATIM)
        list(APPEND compiled ${object})
      endif()
      list(APPEND objects ${object})
    endforeach()
    add_custom_command(OUTPUT ${Q2_FUZZ_DIR}/${name}
                       COMMAND ${Q2_CLANGXX} ${Q2_FUZZ_FLAGS} ${objects} ${libraries} -o ${Q2_FUZZ_DIR}/${name}
                       DEPENDS ${objects}
                       COMMENT "Linking fuzz target ${name}" VERBATIM)
    list(APPEND programs ${Q2_FUZZ_DIR}/${name})
  endforeach()
  add_custom_target(q2_fuzz_targets ALL DEPENDS ${programs})
endfunction()
