# The loops that the bands' recounts share: under the thread checker too.
orvane_add_test(EveryCoreTest SOURCES ${CMAKE_CURRENT_LIST_DIR}/EveryCoreTest.cpp LIBS OrvaneThreadCore
                LABELS worker threads)
