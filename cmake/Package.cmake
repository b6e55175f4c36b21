# The Debian package, made by scripts/package with CPack's DEB generator. dpkg-shlibdeps finds the
# packages of the libraries the program and its browser plugin link; what they load at run time is
# named here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvane-tallivue)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Tallivue Labs")
set(CPACK_PACKAGE_CONTACT "Tallivue Labs <tallivue@orvane.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "broadband usage, balance and bill from the Orvane self-care portal")
# Lines of the control file's description, as Debian keeps them: under 80 characters.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Orvane Tallivue signs into the KVTL Orvane self-care portal, reads the month's\n"
    "broadband usage and shows the quota used, the balance or excess, the averages\n"
    "per day and the bill with service tax, in its window, in the tray and as\n"
    "notifications. It keeps a usage history with a forecast to the month's end,\n"
    "remembers several accounts, and checks from the command line too.")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://tallivue.orvane.example/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, unseen by dpkg-shlibdeps: the history's SQLite driver, the keyring's libsecret
# (behind QtKeychain), and the theme that the icon's folders belong to.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite, libsecret-1-0, hicolor-icon-theme")
# Wayland sessions without it run the program through XWayland.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
# The Options page's night scheduler dials through NetworkManager; jq reads --json in scripts.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "network-manager, jq")

include(CPack)
