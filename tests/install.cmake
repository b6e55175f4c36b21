# What the program installs: the desktop entry, the AppStream metainfo and the manual page pass their
# validators, and an installation into a temporary prefix starts, prints its version and checks the
# demo portal with the installed browser plugin.
set(install_checks bash ${CMAKE_CURRENT_SOURCE_DIR}/tst_Install.sh)
add_test(NAME tst_DesktopEntry
    COMMAND ${install_checks} desktop-entry ${PROJECT_SOURCE_DIR}/desktop/net.orvane.Tallivue.desktop)
add_test(NAME tst_Metainfo
    COMMAND ${install_checks} metainfo ${PROJECT_SOURCE_DIR}/desktop/net.orvane.Tallivue.metainfo.xml
            ${PROJECT_VERSION})
add_test(NAME tst_ManPage
    COMMAND ${install_checks} manpage ${PROJECT_BINARY_DIR}/doc/orvane-tallivue.1 $<TARGET_FILE:orvane-tallivue>)
add_test(NAME tst_Install
    COMMAND ${install_checks} install ${PROJECT_BINARY_DIR} ${PROJECT_VERSION} ${ORVANE_PRIVATE_LIBDIR})
set_tests_properties(tst_Install PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")

orvane_add_qtest(tst_AppIcon SOURCES tst_AppIcon.cpp LIBS app)
target_compile_definitions(tst_AppIcon PRIVATE ORVANE_ICONS="${PROJECT_SOURCE_DIR}/desktop/icons")
