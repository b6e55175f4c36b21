orvane_add_qtest(tst_ValueForms SOURCES tst_ValueForms.cpp LIBS platformcore)
orvane_add_qtest(tst_Cipher SOURCES tst_Cipher.cpp LIBS platformcore)

# The other process of the crash test: saves in a loop until it is killed.
add_executable(tst_SettingsStorage_saver tst_SettingsStorage_saver.cpp)
target_link_libraries(tst_SettingsStorage_saver PRIVATE platformcore)
orvane_add_qtest(tst_SettingsStorage SOURCES tst_SettingsStorage.cpp LIBS platformcore)
target_compile_definitions(tst_SettingsStorage PRIVATE
    ORVANE_SETTINGS_SAVER="$<TARGET_FILE:tst_SettingsStorage_saver>")
add_dependencies(tst_SettingsStorage tst_SettingsStorage_saver)
