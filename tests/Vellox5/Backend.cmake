# The kit's backend. The stand-in tree lets these run without the kit's widgets.

# Runs the window test program Program once more as test Name, on a private X server that offers no
# shared memory (as a remote display does not), where the presenter falls back to SDL's surface.
function(orvane_add_without_shared_memory Name Program)
    add_test(NAME ${Name}
             COMMAND xvfb-run -a -s "-screen 0 1920x1200x24 -noreset -extension MIT-SHM" $<TARGET_FILE:${Program}>)
    set_tests_properties(${Name} PROPERTIES
                         ENVIRONMENT_MODIFICATION "ASAN_OPTIONS=string_append::detect_leaks=0;ORVANE_NO_MESSAGE_BOX=set:1"
                         RESOURCE_LOCK private_x_server LABELS kit)
endfunction()
if(TARGET Vellox5_backend AND TARGET Vellox5_utilities)
    add_library(Vellox5RecordingTree OBJECT ${CMAKE_CURRENT_LIST_DIR}/cRecordingTree.cpp)
    target_link_libraries(Vellox5RecordingTree PUBLIC Vellox5_backend)
    orvane_add_test(Vellox5BackendTest SOURCES ${CMAKE_CURRENT_LIST_DIR}/BackendTest.cpp
                    LIBS Vellox5_backend Vellox5_utilities Vellox5RecordingTree LABELS kit)
endif()
if(TARGET Vellox5RecordingTree)
    # Clears DISPLAY, WAYLAND_DISPLAY and SDL_VIDEODRIVER itself before SDL starts.
    orvane_add_test(Vellox5BackendNoDisplayTest SOURCES ${CMAKE_CURRENT_LIST_DIR}/BackendNoDisplayTest.cpp
                    LIBS Vellox5_backend Vellox5_utilities Vellox5RecordingTree LABELS kit)
    # Failing to find a display, SDL has loaded and unloaded the GL drivers of its offscreen driver;
    # the leak checker cannot see into unloaded libraries and reports what their globals held.
    set_tests_properties(Vellox5BackendNoDisplayTest PROPERTIES
                         ENVIRONMENT_MODIFICATION "ASAN_OPTIONS=string_append::detect_leaks=0")
endif()
find_package(X11)
if(TARGET Vellox5RecordingTree AND TARGET X11::X11)
    orvane_add_test(Vellox5BackendWindowTest SOURCES ${CMAKE_CURRENT_LIST_DIR}/BackendWindowTest.cpp
                    LIBS Vellox5_backend Vellox5_utilities Vellox5RecordingTree X11::X11 DISPLAY LABELS kit)
    orvane_add_without_shared_memory(Vellox5BackendWindowNoShmTest Vellox5BackendWindowTest)
endif()
# The backend with the kit's real widgets and drawing.
if(TARGET Vellox5_backend AND TARGET Vellox5_widgets AND TARGET Vellox5_graphics AND TARGET Vellox5_utilities)
    orvane_add_test(Vellox5BackendWidgetsTest SOURCES ${CMAKE_CURRENT_LIST_DIR}/BackendWidgetsTest.cpp
                    LIBS Vellox5_backend Vellox5_widgets Vellox5_graphics Vellox5_utilities LABELS kit)
endif()
# The whole kit as the viewer loads it, on a real X server, with the real worker library.
if(TARGET Vellox5 AND TARGET Ignis AND TARGET OrvaneThread AND TARGET X11::X11)
    orvane_add_test(Vellox5KitDemo SOURCES ${CMAKE_CURRENT_LIST_DIR}/KitDemo.cpp
                    LIBS OrvaneKitInterface X11::X11 DISPLAY LABELS kit)
endif()
# Partial paints against a whole one on a real display: the X server, and a Wayland compositor at
# scale 2 on it.
if(TARGET Vellox5 AND TARGET Ignis AND TARGET OrvaneThread AND TARGET X11::X11)
    find_package(SDL2 CONFIG REQUIRED)
    pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo)
    orvane_add_test(Vellox5PaintOnScreenTest
                    SOURCES ${CMAKE_CURRENT_LIST_DIR}/PaintOnScreenTest.cpp
                            ${PROJECT_SOURCE_DIR}/tests/e2e/cX11Session.cpp ${PROJECT_SOURCE_DIR}/tests/e2e/cProgramRun.cpp
                    LIBS OrvaneKitInterface X11::X11 SDL2::SDL2 PkgConfig::CAIRO DISPLAY LABELS kit)
    target_include_directories(Vellox5PaintOnScreenTest PRIVATE ${PROJECT_SOURCE_DIR}/tests/e2e)
    # Its worker waits while the loop paints.
    add_dependencies(Vellox5PaintOnScreenTest KitTestWorker)
    orvane_add_without_shared_memory(Vellox5PaintOnScreenNoShmTest Vellox5PaintOnScreenTest)
    add_test(NAME Vellox5PaintOnScreenWaylandTest
             COMMAND xvfb-run -a -s "-screen 0 1200x900x24 -noreset" $<TARGET_FILE:Vellox5PaintOnScreenTest>)
    set_tests_properties(Vellox5PaintOnScreenWaylandTest PROPERTIES
                         ENVIRONMENT_MODIFICATION
                         "ASAN_OPTIONS=string_append::detect_leaks=0;ORVANE_NO_MESSAGE_BOX=set:1;ORVANE_PAINT_BACKEND=set:wayland"
                         RESOURCE_LOCK private_x_server LABELS "kit;wayland")
endif()
