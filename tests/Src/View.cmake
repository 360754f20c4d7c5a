# The fractal view and what it is made of: plane rectangle, history, selection rectangle, worker
# pool and wrappers, and the view itself on stand-ins of the kit.
orvane_add_test(OrvaneViewUnitTests
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/cOrvaneCoordsTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/cUndoRedoTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/cOrvaneThreadPoolTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/cwOrvaneViewFakeTest.cpp
    LIBS OrvaneViewer
    LABELS view)
target_include_directories(OrvaneViewUnitTests PRIVATE ${CMAKE_CURRENT_LIST_DIR})
