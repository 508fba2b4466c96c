# Installation: headers, the library, a CMake package and a pkg-config file.
include(CMakePackageConfigHelpers)

install(TARGETS zeltwerk2010 EXPORT zeltwerk2010Targets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT zeltwerk2010
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT zeltwerk2010)
install(FILES ${ZW_PUBLIC_HEADERS} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/zeltwerk2010 COMPONENT zeltwerk2010)
install(EXPORT zeltwerk2010Targets NAMESPACE zeltwerk2010::
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/zeltwerk2010 COMPONENT zeltwerk2010)

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/zeltwerk2010Config.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/zeltwerk2010Config.cmake
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/zeltwerk2010)
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/zeltwerk2010ConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/zeltwerk2010Config.cmake
              ${CMAKE_CURRENT_BINARY_DIR}/zeltwerk2010ConfigVersion.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/zeltwerk2010 COMPONENT zeltwerk2010)

# The prefix is found from the .pc file's own place, so an install into any
# prefix (cmake --install --prefix) describes itself correctly.
file(RELATIVE_PATH ZW_PKGCONFIG_TO_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
string(REGEX REPLACE "/$" "" ZW_PKGCONFIG_TO_PREFIX "${ZW_PKGCONFIG_TO_PREFIX}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/zeltwerk2010.pc.in
  ${CMAKE_CURRENT_BINARY_DIR}/zeltwerk2010.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/zeltwerk2010.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT zeltwerk2010)
