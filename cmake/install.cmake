# What `cmake --install` puts under the prefix:
#   bin/glossarin, share/man/man1/glossarin.1.gz (plain when there is no gzip),
#   include/glossarin/ with rb_tree.h and what it needs, and rb_print.h, the
#   CMake package glossarin and glossarin.pc (both
#   in share/: the library is header only), and share/doc/glossarin/ with the
#   copyright and changelog files Debian expects.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(GLOSSARIN_MAINTAINER "The Glossarin authors <glossarin@example.org>")

install(TARGETS glossarin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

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
    install(FILES ${file}.gz DESTINATION ${destination})
  else()
    install(FILES ${file} DESTINATION ${destination})
  endif()
endfunction()

glossarin_install_compressed(${CMAKE_CURRENT_BINARY_DIR}/glossarin.1 ${CMAKE_INSTALL_MANDIR}/man1)

# The copyright file in Debian's machine-readable form, made from LICENSE.
file(READ ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE licence)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" _ "${licence}")
set(GLOSSARIN_COPYRIGHT "${CMAKE_MATCH_1}")
string(REGEX REPLACE "^.*Copyright \\(c\\) [^\n]*\n\n" "" licence "${licence}")
string(STRIP "${licence}" licence)
string(REPLACE "\n\n" "\n.\n" licence "${licence}")
string(REPLACE "\n" "\n " GLOSSARIN_LICENSE_BODY " ${licence}")
set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/glossarin)
configure_file(packaging/copyright.in copyright @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/copyright DESTINATION ${doc_dir})
configure_file(packaging/changelog.in changelog @ONLY)
glossarin_install_compressed(${CMAKE_CURRENT_BINARY_DIR}/changelog ${doc_dir})

# The tree as a library: headers, the exported target glossarin::rb_tree,
# its version file, and glossarin.pc. The headers are listed, not globbed,
# so that what a user gets is decided here: rb_tree.h and the headers it
# includes, and the diagnostic dump rb_print.h with the walk it uses. What
# the checker alone uses stays in checker/. ci/stage_package.sh checks
# the installed list.
set(tree_headers rb_tree.h rb_node.h rb_iterator.h rb_place.h rb_rebalance.h rb_print.h rb_preorder.h)
list(TRANSFORM tree_headers PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/tree/glossarin/)
install(FILES ${tree_headers} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/glossarin)
install(TARGETS glossarin_rb_tree EXPORT glossarin-targets INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

set(package_dir ${CMAKE_INSTALL_DATADIR}/cmake/glossarin)
install(EXPORT glossarin-targets NAMESPACE glossarin:: DESTINATION ${package_dir})
configure_package_config_file(packaging/glossarin-config.cmake.in glossarin-config.cmake
                              INSTALL_DESTINATION ${package_dir})
write_basic_package_version_file(glossarin-config-version.cmake
                                 COMPATIBILITY SameMajorVersion ARCH_INDEPENDENT)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/glossarin-config.cmake
              ${CMAKE_CURRENT_BINARY_DIR}/glossarin-config-version.cmake
        DESTINATION ${package_dir})

configure_file(packaging/glossarin.pc.in glossarin.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/glossarin.pc DESTINATION ${CMAKE_INSTALL_DATADIR}/pkgconfig)
