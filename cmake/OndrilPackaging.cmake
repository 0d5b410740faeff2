# `cpack -G DEB` in a build folder makes the Debian package. Library dependencies come from
# dpkg-shlibdeps; what the program loads at run time without linking it (QML modules, the platform
# plugin, the icon font) is named here, since no linker records it.
# cpack installs what scripts/package built (the program and the icons) without building the
# whole tree (tests, tools, benchmarks) first.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)
set(CPACK_PACKAGE_NAME ${ONDRIL_PACKAGE_NAME})
set(CPACK_PACKAGE_VENDOR "Talvero")
set(CPACK_PACKAGE_CONTACT "The Talvero Ondril developers <ondril@talvero.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Desktop player for Xtream Codes and M3U television subscriptions")
set(CPACK_PACKAGE_DESCRIPTION
  "Talvero Ondril plays the live channels, films and series of a television subscription the user\n\
already has, from an Xtream Codes panel or an M3U playlist, with a programme guide, catch-up,\n\
viewers, favourites and parental control. It supplies no content of its own.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${ONDRIL_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "qml6-module-qtquick, qml6-module-qtquick-controls, qml6-module-qtquick-layouts, \
qml6-module-qtquick-templates, qml6-module-qtquick-window, qml6-module-qtqml-workerscript, \
qml6-module-qtqml, qml6-module-qtqml-models, qt6-qpa-plugins, fonts-material-design-icons-iconfont")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-core, fonts-noto-cjk, libgl1-mesa-dri")
include(CPack)
