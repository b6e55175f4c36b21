orvane_add_qtest(tst_TrayIcon SOURCES tst_TrayIcon.cpp LIBS platform)
orvane_add_qtest(tst_Notifications SOURCES tst_Notifications.cpp LIBS platform DBUS)

# The other process of the single-instance tests: first or later start of one executable.
add_executable(tst_AppInstances_peer tst_AppInstances_peer.cpp)
target_link_libraries(tst_AppInstances_peer PRIVATE platform)
orvane_add_qtest(tst_AppInstances SOURCES tst_AppInstances.cpp LIBS platform)
target_compile_definitions(tst_AppInstances PRIVATE ORVANE_INSTANCES_PEER="$<TARGET_FILE:tst_AppInstances_peer>")
add_dependencies(tst_AppInstances tst_AppInstances_peer)
orvane_add_qtest(tst_NetworkManagerDialer SOURCES tst_NetworkManagerDialer.cpp LIBS platform DBUS)
orvane_add_qtest(tst_SystemWatchers SOURCES tst_SystemWatchers.cpp LIBS platform DBUS)
orvane_add_qtest(tst_HelperProcess SOURCES tst_HelperProcess.cpp LIBS platform)
