orvane_add_qtest(tst_HistoryStore SOURCES tst_HistoryStore.cpp LIBS history)
