# Parts of the build that need more than a compiler and CMake: the tests
# (GoogleTest) and the micro-benchmarks (Google Benchmark). Each has a
# three-way option:
#   AUTO  build it when its package is found, else skip it with a notice;
#         the default when this is the top-level project;
#   ON    require the package: configuring fails without it;
#   OFF   leave it out; the default inside another project.

# Declares the cache option `name`, and sets `name`_MODE to AUTO, ON or OFF
# whatever spelling of a boolean was given.
macro(glossarin_tristate name help)
  if(GLOSSARIN_TOP_LEVEL)
    set(${name} AUTO CACHE STRING "${help}: AUTO, ON or OFF")
  else()
    set(${name} OFF CACHE STRING "${help}: AUTO, ON or OFF")
  endif()
  set_property(CACHE ${name} PROPERTY STRINGS AUTO ON OFF)
  string(TOUPPER "${${name}}" ${name}_MODE)
  if(NOT ${name}_MODE STREQUAL "AUTO")
    if(${name})
      set(${name}_MODE ON)
    else()
      set(${name}_MODE OFF)
    endif()
  endif()
endmacro()

# Looks for `package` as option `name` says and sets `name`_ENABLED when
# the part can be built. A part AUTO had to skip is added to
# glossarin_skipped_parts, followed by the hint given after `what`, if
# any, on what it gives and which package provides it (no semicolon). A macro, so that the imported targets are seen by the
# subdirectories.
macro(glossarin_find_part name package what)
  set(${name}_ENABLED OFF)
  if(${name}_MODE STREQUAL "ON")
    find_package(${package} REQUIRED)
    set(${name}_ENABLED ON)
  elseif(${name}_MODE STREQUAL "AUTO")
    find_package(${package} QUIET)
    if(${package}_FOUND)
      set(${name}_ENABLED ON)
    else()
      set(glossarin_hint "")
      if(${ARGC} GREATER 3)
        set(glossarin_hint ", ${ARGV3}")
      endif()
      list(APPEND glossarin_skipped_parts
           "${what} (${package} not found, ${name}=ON requires it, OFF skips it silently)${glossarin_hint}")
    endif()
  endif()
endmacro()

# One notice for everything AUTO skipped.
function(glossarin_report_skipped_parts)
  if(glossarin_skipped_parts)
    list(JOIN glossarin_skipped_parts "; " parts)
    message(NOTICE "Glossarin: not building ${parts}.")
  endif()
endfunction()

# With GLOSSARIN_CHECKER off, leaves out the options named (a tristate's
# _MODE, or a plain option), the parts built on the checker: the tests, the
# benchmarks and the fuzzers. One left AUTO is turned OFF; one asked for
# (ON) fails configuring.
function(glossarin_require_checker)
  if(GLOSSARIN_CHECKER)
    return()
  endif()
  foreach(option IN LISTS ARGN)
    if(${option} STREQUAL "AUTO")
      set(${option} OFF PARENT_SCOPE)
    elseif(${option})
      string(REGEX REPLACE "_MODE$" "" name ${option})
      list(APPEND needing "${name}=${${option}}")
    endif()
  endforeach()
  if(needing)
    list(JOIN needing ", " needing)
    message(FATAL_ERROR "Glossarin: GLOSSARIN_CHECKER=OFF builds the tree alone, and these parts are "
                        "built on the checker: ${needing}. Set GLOSSARIN_CHECKER=ON, or turn them OFF.")
  endif()
endfunction()
