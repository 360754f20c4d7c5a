# The kit's drawing, surfaces, patterns and image store checked by their pixels, and the widget
# tree's event delivery and painting, all without a display.
set(_kitgfx_dir ${CMAKE_CURRENT_LIST_DIR}/graphics)
orvane_add_test(Vellox5GraphicsTest
                SOURCES ${_kitgfx_dir}/DrawingTest.cpp ${_kitgfx_dir}/ImageStoreTest.cpp
                LIBS Vellox5_graphics Vellox5_utilities LABELS kit)
orvane_add_test(Vellox5WidgetTreeTest
                SOURCES ${_kitgfx_dir}/WidgetTreeTest.cpp
                LIBS Vellox5_widgets Vellox5_graphics Vellox5_utilities LABELS kit)
# The same tree behind a real window of the backend.
if(TARGET Vellox5_backend)
    orvane_add_test(Vellox5KitWindowTest SOURCES ${_kitgfx_dir}/KitWindowTest.cpp
                    LIBS Vellox5_backend Vellox5_widgets Vellox5_graphics Vellox5_utilities LABELS kit)
    target_include_directories(Vellox5KitWindowTest PRIVATE ${CMAKE_CURRENT_LIST_DIR})
endif()
