# What `cmake --install` puts under the prefix for the tree, which is
# header only, so that it needs nothing built, with or without the checker:
#   include/glossarin/ with rb_tree.h and what it needs, and rb_print.h; the
#   CMake package glossarin and glossarin.pc (both in share/: the library
#   is header only); share/doc/glossarin/copyright, the licence in the form
#   Debian expects. cmake/install.cmake adds the checker's files.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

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

# The tree as a library: headers, the exported target glossarin::rb_tree,
# its version file, and glossarin.pc. The headers are listed, not globbed,
# so that what a user gets is decided here: rb_tree.h and the headers it
# includes, and the diagnostic dump rb_print.h with the walk it uses. What
# the checker alone uses stays in checker/. ci/stage_package.sh checks
# the installed list.
set(tree_headers rb_tree.h rb_node.h rb_iterator.h rb_lookahead.h rb_place.h rb_key_index.h rb_rebalance.h rb_print.h rb_preorder.h)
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
