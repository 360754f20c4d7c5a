# The bilinear approximation table of deep bands: its skips against single steps, its rules, its build.
orvane_add_test(cBlaTableTest SOURCES ${CMAKE_CURRENT_LIST_DIR}/cBlaTableTest.cpp LIBS OrvaneThreadCore
                LABELS worker)

# The worker object's skip table method, with the worker object compiled in.
orvane_add_test(SkipTableWorkerTest
                SOURCES ${CMAKE_CURRENT_LIST_DIR}/SkipTableWorkerTest.cpp
                        ${PROJECT_SOURCE_DIR}/Src/ThreadDll/cOrvaneThread.cpp
                LIBS OrvaneThreadCore OrvaneKitInterface LABELS worker)

# Deep pictures of a minibrot's surroundings and interior against the direct count.
orvane_add_test(DeepMinibrotTest SOURCES ${CMAKE_CURRENT_LIST_DIR}/DeepMinibrotTest.cpp LIBS OrvaneThreadCore
                LABELS kernel)
