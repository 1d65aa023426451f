# Windows only, built on request for the end-to-end cases under wine:
# starts a program with a command line of the caller's choosing, argv[0]
# included. It goes beside glossarin.exe, where the cases look for it.
add_executable(start_with_command_line EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/start_with_command_line.cpp)
set_target_properties(start_with_command_line PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
if(MINGW)
  target_link_options(start_with_command_line PRIVATE -municode)
endif()
