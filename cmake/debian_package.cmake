# `cpack -G DEB` in the build directory: glossarin_<version>_<arch>.deb with
# everything cmake/install.cmake installs, under /usr. The version is the
# project's; the package is native, so it has no Debian revision.
set(CPACK_PACKAGE_NAME glossarin)
set(CPACK_PACKAGE_VENDOR "The Glossarin authors")
set(CPACK_PACKAGE_CONTACT "${GLOSSARIN_MAINTAINER}")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${GLOSSARIN_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Depends: whatever libraries the binary links, as dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small, exact spell checker")
# The summary is the synopsis line; this is the text under it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "glossarin reads a dictionary and a text as words separated by white space,
folds ASCII capitals to lower case, and reports how many words the text has,
how many are different, and the sorted list of words the dictionary lacks.
.
The package also holds rb_tree, the header-only red-black tree glossarin
keeps its words in, with a CMake package (glossarin::rb_tree) and a
pkg-config file.")

include(CPack)
