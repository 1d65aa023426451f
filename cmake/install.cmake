# What `cmake --install` adds for the checker, to the tree's files
# (cmake/install_tree.cmake): bin/glossarin, share/man/man1/glossarin.1.gz
# (plain when there is no gzip) and share/doc/glossarin/changelog.gz, which
# building the target glossarin makes. Until then they are left out with a
# notice, so that installing right after configuring gives the tree alone.

set(GLOSSARIN_MAINTAINER "The Glossarin authors <glossarin@example.org>")

install(CODE [[
  if(NOT EXISTS "$<TARGET_FILE:glossarin>")
    message(NOTICE "Glossarin: the checker is not built, so only the tree's headers and package files are "
                   "installed; build the target glossarin first for the checker and its man page.")
  endif()
]])
install(TARGETS glossarin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} OPTIONAL)

# Reproducible compression: no name, no time stamp, best ratio.
find_program(GLOSSARIN_GZIP gzip)
function(glossarin_install_compressed file destination)
  get_filename_component(name ${file} NAME)
  if(GLOSSARIN_GZIP)
    add_custom_command(OUTPUT ${file}.gz
                       COMMAND ${GLOSSARIN_GZIP} -9nc ${file} > ${file}.gz
                       DEPENDS ${file} VERBATIM)
    add_custom_target(compress_${name} ALL DEPENDS ${file}.gz)
    # Built with the checker, so that installing after building the target
    # glossarin alone finds every file it installs.
    add_dependencies(glossarin compress_${name})
    install(FILES ${file}.gz DESTINATION ${destination} OPTIONAL)
  else()
    install(FILES ${file} DESTINATION ${destination})
  endif()
endfunction()

glossarin_install_compressed(${CMAKE_CURRENT_BINARY_DIR}/glossarin.1 ${CMAKE_INSTALL_MANDIR}/man1)
configure_file(packaging/changelog.in changelog @ONLY)
glossarin_install_compressed(${CMAKE_CURRENT_BINARY_DIR}/changelog ${doc_dir})
