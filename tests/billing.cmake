orvane_add_qtest(tst_RegionalSettings SOURCES tst_RegionalSettings.cpp LIBS platformcore)
orvane_add_qtest(tst_UtilProcs SOURCES tst_UtilProcs.cpp LIBS billing)
orvane_add_qtest(tst_SchedulerTimes SOURCES tst_SchedulerTimes.cpp LIBS scheduler)
orvane_add_qtest(tst_Forecast SOURCES tst_Forecast.cpp LIBS billing)
