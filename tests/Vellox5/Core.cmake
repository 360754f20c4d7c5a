# The kit's core: message loop, utilities, thread host and instantiation, tested through their
# object libraries (no need for the whole Vellox5.so).
orvane_add_test(Vellox5LoopTest SOURCES ${CMAKE_CURRENT_LIST_DIR}/cMessageLoopTest.cpp
                LIBS Vellox5_utilities LABELS kit threads)
orvane_add_test(Vellox5UtilitiesTest SOURCES ${CMAKE_CURRENT_LIST_DIR}/UtilitiesTest.cpp
                LIBS Vellox5_utilities LABELS kit)

# Worker libraries loaded by the thread host's and the loader's tests.
foreach(worker KitTestWorker KitMismatchedWorker)
    add_library(${worker} MODULE ${CMAKE_CURRENT_LIST_DIR}/${worker}.cpp)
    target_link_libraries(${worker} PRIVATE OrvaneKitInterface)
    orvane_loadable_library(${worker})
endforeach()

orvane_add_test(Vellox5ThreadHostTest SOURCES ${CMAKE_CURRENT_LIST_DIR}/ThreadHostTest.cpp
                LIBS Vellox5_threads Vellox5_utilities LABELS kit threads)
add_dependencies(Vellox5ThreadHostTest KitTestWorker KitMismatchedWorker)

orvane_add_test(Vellox5IgnisTest SOURCES ${CMAKE_CURRENT_LIST_DIR}/IgnisTest.cpp LABELS kit)
target_link_libraries(Vellox5IgnisTest PRIVATE OrvaneKitInterface)
add_dependencies(Vellox5IgnisTest Ignis KitTestWorker KitMismatchedWorker)

# The real kit, through Ignis.so, once every part of it is there.
if(TARGET Vellox5)
    orvane_add_test(Vellox5RootTest SOURCES ${CMAKE_CURRENT_LIST_DIR}/KitRootTest.cpp LABELS kit)
    target_link_libraries(Vellox5RootTest PRIVATE OrvaneKitInterface)
endif()
