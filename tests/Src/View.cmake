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

# The render cycle on the real kit and worker library, once the kit is part of the build.
if(TARGET Vellox5 AND TARGET Ignis)
    orvane_add_test(OrvaneViewKitTests
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/cwOrvaneViewKitTest.cpp
        LIBS OrvaneViewer OrvaneThreadCore
        LABELS view threads)
    target_include_directories(OrvaneViewKitTests PRIVATE ${CMAKE_CURRENT_LIST_DIR} ${PROJECT_SOURCE_DIR}/tests/ThreadDll)
endif()

# Zoom and history in a real window under a private X server, with input injected into the
# window's event queue.
find_package(SDL2 CONFIG)
if(TARGET Vellox5 AND TARGET Ignis AND TARGET SDL2::SDL2)
    orvane_add_test(OrvaneViewZoomTests
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/cwOrvaneViewZoomTest.cpp
        LIBS OrvaneViewer SDL2::SDL2
        DISPLAY
        LABELS view)
    target_include_directories(OrvaneViewZoomTests PRIVATE ${CMAKE_CURRENT_LIST_DIR})
    # The window's renderer has SDL load and unload the display's GL drivers; the leak checker cannot
    # see into unloaded libraries and reports what their globals held. The view's own objects are
    # leak-checked by the two programs above.
    set_tests_properties(OrvaneViewZoomTests PROPERTIES
                         ENVIRONMENT_MODIFICATION "ASAN_OPTIONS=string_append::detect_leaks=0")
endif()
