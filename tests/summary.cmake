orvane_add_qtest(tst_Usage SOURCES tst_Usage.cpp LIBS billing)
orvane_add_qtest(tst_Summary SOURCES tst_Summary.cpp LIBS billing)
orvane_add_qtest(tst_UsageDetails SOURCES tst_UsageDetails.cpp LIBS portal)
orvane_add_qtest(tst_OldPortalSteps SOURCES tst_OldPortalSteps.cpp LIBS portal)
