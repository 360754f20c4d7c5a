# The application's own classes: the glow button against a stand-in kit, the main window's caption
# against the real kit.
orvane_add_test(GlowButtonTest SOURCES ${CMAKE_CURRENT_LIST_DIR}/GlowButtonTest.cpp LIBS OrvaneViewer
                LABELS app)
target_include_directories(GlowButtonTest PRIVATE ${CMAKE_CURRENT_LIST_DIR})

# The main window needs the whole kit and the worker library.
if(TARGET Vellox5 AND TARGET Ignis AND TARGET OrvaneThread)
    orvane_add_test(MainWindowTest SOURCES ${CMAKE_CURRENT_LIST_DIR}/MainWindowTest.cpp LIBS OrvaneViewer
                    LABELS app)
    target_include_directories(MainWindowTest PRIVATE ${CMAKE_CURRENT_LIST_DIR})
endif()
