# make package: one Debian package per deliverable, built by CPack from the
# install rules' components. Library dependencies come from dpkg-shlibdeps;
# what is loaded at run time (Qt's platform and image plugins) is named here.
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL vantrelo zeltwerk2010)
set(CPACK_PACKAGE_VENDOR "The vantrelo and zeltwerk2010 developers")
set(CPACK_PACKAGE_CONTACT "vantrelo developers <vantrelo@localhost>")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)

set(CPACK_DEBIAN_VANTRELO_PACKAGE_NAME vantrelo)
set(CPACK_DEBIAN_VANTRELO_PACKAGE_SECTION office)
set(CPACK_DEBIAN_VANTRELO_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_VANTRELO_PACKAGE_RECOMMENDS "qt6-translations-l10n, xdg-utils")
set(CPACK_COMPONENT_VANTRELO_DESCRIPTION
  "Bookkeeping of current accounts and their movements\n Italian bookkeeping program for one user or a small office: accounts and\n movements in one SQLite file, stored reports, exports and print preview.")

set(CPACK_DEBIAN_ZELTWERK2010_PACKAGE_NAME zeltwerk2010)
set(CPACK_DEBIAN_ZELTWERK2010_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_ZELTWERK2010_PACKAGE_DEPENDS "qt6-base-dev, zlib1g")
set(CPACK_COMPONENT_ZELTWERK2010_DESCRIPTION
  "Component library for desktop programs, with headers and tools\n A 32-bit premultiplied-alpha image object with its own PNG, GIF, ICO/CUR,\n BMP and Targa codecs, plain bitmaps, a string builder, a call bridge, window\n helpers and a utility class; headers, CMake package, pkg-config file,\n zwimage and zwcall.")

# Debian wants the licence in each package's copyright file.
foreach(component vantrelo zeltwerk2010)
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE RENAME copyright
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${component} COMPONENT ${component})
endforeach()

include(CPack)
