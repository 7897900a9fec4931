# The Debian package that `cpack -G DEB` makes in the build folder: what `cmake --install` puts in
# place (both programs, their manual pages, the desktop entry and its icon, the copyright file, the
# changelog and the Ansible module), installed under /usr,
# named shortcut-wizard_VERSION_ARCH.deb. The libraries the programs link come from
# dpkg-shlibdeps; libpng, which wizard-replay loads only when it takes a picture, is named by
# hand, as no tool sees a library that is opened at run time.

# The package that holds the libpng the build linked against, as dpkg knows it.
function(wizard_package_of_library library result)
  set(package "")
  get_filename_component(real "${library}" REALPATH)
  execute_process(COMMAND dpkg-query -S "${real}" OUTPUT_VARIABLE owner ERROR_QUIET
                  OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
  if(status EQUAL 0 AND owner MATCHES "^([^:,]+)")
    set(package "${CMAKE_MATCH_1}")
  endif()
  set(${result} "${package}" PARENT_SCOPE)
endfunction()

wizard_package_of_library("${PNG_LIBRARY_RELEASE}" WIZARD_PNG_PACKAGE)
if(NOT WIZARD_PNG_PACKAGE)
  wizard_package_of_library("${PNG_LIBRARY}" WIZARD_PNG_PACKAGE)
endif()
if(NOT WIZARD_PNG_PACKAGE)
  set(WIZARD_PNG_PACKAGE libpng16-16)  # Debian 12's, should dpkg not know the file
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME shortcut-wizard)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${WIZARD_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "add one shortcut to a DOS-style desktop list")
# The lines as they stand in the control file, none longer than 80 characters.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "A full-screen wizard of three pages that appends one shortcut record to the"
  "desktop list file of a DOS-style desktop shell, in an SDL2 window, or headless"
  "from a script with wizard-replay."
  "From the command line 'shortcut-wizard add' and 'remove' change the list,"
  "'list' prints it and 'check' tells where a damaged list breaks."
  "The Ansible module desktop_shortcut manages a record on many machines.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # shortcut-wizard_VERSION_ARCH.deb
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${WIZARD_PNG_PACKAGE}")
set(CPACK_STRIP_FILES ON)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
include(CPack)
