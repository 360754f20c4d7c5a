# orvane_add_test(<name> SOURCES <files...> [LIBS <targets...>] [DISPLAY [SCREEN WxHxD]] [LABELS <labels...>])
# Builds a GoogleTest program into the build folder's root, beside the program it tests, so that
# everything it loads lies below the same base folder. DISPLAY runs it inside a private X server
# (xvfb-run) with a screen of SCREEN (1920x1200x24 unless given); the others get SDL's dummy video driver. A program that a test starts never shows its
# message box of a start-up failure (ORVANE_NO_MESSAGE_BOX): nobody would click it.
find_package(GTest REQUIRED)
include(GoogleTest)

function(orvane_add_test name)
    cmake_parse_arguments(ARG "DISPLAY" "SCREEN" "SOURCES;LIBS;LABELS" ${ARGN})
    if(NOT ARG_SCREEN)
        set(ARG_SCREEN 1920x1200x24)
    endif()
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE GTest::gtest GTest::gmock GTest::gtest_main ${ARG_LIBS})
    # Support headers shared by the tests of every folder (tests/*.h).
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    if(ARG_DISPLAY)
        # Without -noreset the server resets whenever its last client leaves, and a test that connects
        # during the reset (the next test of the program, after one that ran the viewer) is refused.
        add_test(NAME ${name} COMMAND xvfb-run -a -s "-screen 0 ${ARG_SCREEN} -noreset" $<TARGET_FILE:${name}>)
        # On a real X server SDL loads Mesa's software GL driver and unloads it when the video ends;
        # the leak checker cannot read the globals of an unloaded library, so it reports what they
        # held (with no name to suppress it by). The address and undefined-behaviour checks stay on;
        # leaks are checked by the same code's tests under the dummy driver.
        set_tests_properties(${name} PROPERTIES ENVIRONMENT_MODIFICATION
                             "ASAN_OPTIONS=string_append::detect_leaks=0;ORVANE_NO_MESSAGE_BOX=set:1")
        # Two xvfb-run starting at once can pick the same free display number; one at a time.
        set_tests_properties(${name} PROPERTIES RESOURCE_LOCK private_x_server)
    else()
        add_test(NAME ${name} COMMAND ${name})
        set_tests_properties(${name} PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=dummy;ORVANE_NO_MESSAGE_BOX=1")
    endif()
    # What the tests load at run time is built with them.
    foreach(dep Orvane OrvaneThread Vellox5 Ignis OrvaneImages)
        if(TARGET ${dep})
            add_dependencies(${name} ${dep})
        endif()
    endforeach()
    if(ARG_LABELS)
        set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
    endif()
endfunction()
