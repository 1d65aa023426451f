# Compiles tree_requirements.cpp once for each rejected type and checks that
# the compiler refuses it with an error at rb_tree whose notes name the
# requirement that the type breaks. Run by CTest:
#   cmake -DCOMPILER=... -DFLAGS=... -DSOURCE=... -DINCLUDE=... -P tree_requirements.cmake
set(cases
  "no_equality:equality_comparable"
  "no_default:default_initializable"
  "not_copyable:copy_constructible"
  "with_state:is_empty_v"
  "no_default_order:default_initializable"
  "function_pointer:is_empty_v"
  "no_bool_result:strict_weak_order"
  "wrong_type:strict_weak_order")
separate_arguments(flags UNIX_COMMAND "${FLAGS}")
set(failures "")
foreach(case IN LISTS cases)
  string(REPLACE ":" ";" parts "${case}")
  list(GET parts 0 name)
  list(GET parts 1 requirement)
  execute_process(COMMAND ${COMPILER} ${flags} -std=c++20 -fsyntax-only -I${INCLUDE} -DREJECTED=${name} ${SOURCE}
                  RESULT_VARIABLE status ERROR_VARIABLE diagnostics OUTPUT_VARIABLE diagnostics_out)
  string(APPEND diagnostics "${diagnostics_out}")
  # gcc's notes begin "required for the satisfaction of" or "note:", clang's
  # "note: because"; the lines of source that clang echoes are left out.
  string(REGEX MATCHALL "[^\n]*(note:|required for the satisfaction of)[^\n]*" notes "${diagnostics}")
  string(REGEX MATCH "error:[^\n]*rb_tree" error_at_tree "${diagnostics}")
  if(status EQUAL 0)
    string(APPEND failures "rb_tree accepted ${name}\n")
  elseif(NOT error_at_tree)
    string(APPEND failures "${name}: no error names rb_tree:\n${diagnostics}\n")
  elseif(NOT notes MATCHES "${requirement}")
    string(APPEND failures "${name}: no note names ${requirement}:\n${diagnostics}\n")
  else()
    message(STATUS "${name}: rejected, the notes name ${requirement}")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
