orvane_add_qtest(tst_PageDispatch SOURCES tst_PageDispatch.cpp LIBS portal)
orvane_add_qtest(tst_Actions SOURCES tst_Actions.cpp LIBS app)
orvane_add_qtest(tst_MainWindow SOURCES tst_MainWindow.cpp LIBS app)
orvane_add_qtest(tst_Program SOURCES tst_Program.cpp LIBS Qt6::Core)
target_compile_definitions(tst_Program PRIVATE ORVANE_EXECUTABLE="$<TARGET_FILE:orvane-tallivue>"
    ORVANE_VERSION_TEXT="${PROJECT_VERSION}")
add_dependencies(tst_Program orvane-tallivue)
orvane_add_qtest(tst_WindowSettings SOURCES tst_WindowSettings.cpp LIBS app)
orvane_add_qtest(tst_WindowSummary SOURCES tst_WindowSummary.cpp LIBS app)
