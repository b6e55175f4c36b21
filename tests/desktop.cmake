orvane_add_qtest(tst_PasswordVault SOURCES tst_PasswordVault.cpp LIBS platform DBUS)
orvane_add_qtest(tst_Autorun SOURCES tst_Autorun.cpp LIBS platform)
target_compile_definitions(tst_Autorun PRIVATE
    ORVANE_AUTORUN_EXEC_PARSER="${CMAKE_CURRENT_SOURCE_DIR}/tst_Autorun_exec.py")
