# The bilinear approximation table of deep bands: its skips against single steps, its rules, its build.
orvane_add_test(cBlaTableTest SOURCES ${CMAKE_CURRENT_LIST_DIR}/cBlaTableTest.cpp LIBS OrvaneThreadCore
                LABELS worker)
