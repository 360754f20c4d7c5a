# The kit's core: message loop, utilities, thread host and instantiation, tested through their
# object libraries (no need for the whole Vellox5.so).
orvane_add_test(Vellox5LoopTest SOURCES ${CMAKE_CURRENT_LIST_DIR}/cMessageLoopTest.cpp
                LIBS Vellox5_utilities LABELS kit threads)
orvane_add_test(Vellox5UtilitiesTest SOURCES ${CMAKE_CURRENT_LIST_DIR}/UtilitiesTest.cpp
                LIBS Vellox5_utilities LABELS kit)
