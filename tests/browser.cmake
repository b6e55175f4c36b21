# The browser plugin, loaded as the program loads it, against a loopback web server.
find_package(Qt6 REQUIRED COMPONENTS HttpServer)
orvane_add_qtest(tst_Browser SOURCES tst_Browser.cpp LIBS platform Qt6::HttpServer Qt6::Network)
add_dependencies(tst_Browser orvane-browser)
set_tests_properties(tst_Browser PROPERTIES TIMEOUT 180)
