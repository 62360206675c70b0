# A Debian package of the installed program: `cpack` (or `cmake --build <dir> --target package`).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME nerlo)
set(CPACK_PACKAGE_VENDOR "Nerlo project")
set(CPACK_PACKAGE_CONTACT "Nerlo project <nerlo@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Calculator of the physical properties of sea water (EOS-80, UNESCO 1983)")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Nerlo computes 26 physical properties of sea water from pressure, temperature and salinity: densities, "
  "specific volumes, compressibilities, expansion coefficients, heat capacities, sound speed, freezing point "
  "and more, with the international equation of state EOS-80 and the UNESCO 1983 formulas. Russian interface.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
