# GCC's front end warns where clang's is silent: a local type that shadows a namespace-level one
# of another file of the batch, a designated initialiser that leaves out a field with no default.
# The sanitized build compiles the tests with clang only, so `tests-gcc-syntax` checks every test
# source with GCC, without generating code. It checks the files of a folder as one translation
# unit: whatever batches the folder's unity build falls into as files come and go, each is part
# of that one, in the same order.
add_custom_target(tests-gcc-syntax)

# `target`'s sources, compiled as it compiles them but with -fsyntax-only, as one batch.
function(quillmoor_add_gcc_syntax_check target)
  set(check ${target}-gcc-syntax)
  get_target_property(sources ${target} SOURCES)
  add_library(${check} OBJECT EXCLUDE_FROM_ALL ${sources})
  foreach(property IN ITEMS LINK_LIBRARIES COMPILE_DEFINITIONS COMPILE_OPTIONS INCLUDE_DIRECTORIES)
    get_target_property(value ${target} ${property})
    if(value)
      set_property(TARGET ${check} PROPERTY ${property} "${value}")
    endif()
  endforeach()
  set_target_properties(${check} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 0)
  target_compile_options(${check} PRIVATE -fsyntax-only)
  # The same precompiled header: GCC takes it with -fsyntax-only, and the checks skip its parse.
  get_target_property(reused ${target} PRECOMPILE_HEADERS_REUSE_FROM)
  get_target_property(own ${target} PRECOMPILE_HEADERS)
  if(reused)
    target_precompile_headers(${check} REUSE_FROM ${reused})
  elseif(own)
    target_precompile_headers(${check} REUSE_FROM ${target})
  endif()
  add_dependencies(tests-gcc-syntax ${check})
endfunction()

# The test kits and the programs beside the test binaries, then every test binary.
foreach(other IN ITEMS quillmoor-testkit quillmoor-app-testkit quillmoor-app-ui-testsupport quillmoor-helper-test-variant
                       app-model-link-probe)
  if(TARGET ${other})
    quillmoor_add_gcc_syntax_check(${other})
  endif()
endforeach()
foreach(dir IN LISTS TEST_AREAS)
  file(RELATIVE_PATH area ${CMAKE_CURRENT_SOURCE_DIR} ${dir})
  string(REPLACE "/" "-" name "test-${area}")
  quillmoor_add_gcc_syntax_check(${name})
endforeach()
