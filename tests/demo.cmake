orvane_add_qtest(tst_DemoPortal SOURCES tst_DemoPortal.cpp LIBS demo Qt6::Network)
