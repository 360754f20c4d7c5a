# The worker library: its numeric core, its worker object and the library as a loader meets it.
orvane_add_test(modOrvaneTest SOURCES ${CMAKE_CURRENT_LIST_DIR}/modOrvaneTest.cpp LIBS OrvaneThreadCore
                LABELS worker)

orvane_add_test(modBandContractTest SOURCES ${CMAKE_CURRENT_LIST_DIR}/modBandContractTest.cpp
                LIBS OrvaneBandContract LABELS worker)

# The worker object is compiled in, so that its members can be watched directly. Its deep bands
# recount on every core, so it runs under the thread checker too.
orvane_add_test(cOrvaneThreadTest
                SOURCES ${CMAKE_CURRENT_LIST_DIR}/cOrvaneThreadTest.cpp
                        ${PROJECT_SOURCE_DIR}/Src/ThreadDll/cOrvaneThread.cpp
                LIBS OrvaneThreadCore OrvaneKitInterface LABELS worker threads)

# A library built only to be refused: it describes itself with another kit interface version.
add_library(OrvaneThreadWrongVersion MODULE ${CMAKE_CURRENT_LIST_DIR}/WrongVersionLibrary.cpp)
target_link_libraries(OrvaneThreadWrongVersion PRIVATE OrvaneKitInterface)
orvane_loadable_library(OrvaneThreadWrongVersion)
set_target_properties(OrvaneThreadWrongVersion PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/TestLibraries)

orvane_add_test(OrvaneThreadLibraryTest SOURCES ${CMAKE_CURRENT_LIST_DIR}/OrvaneThreadLibraryTest.cpp
                LIBS OrvaneThreadCore OrvaneKitInterface LABELS worker)
add_dependencies(OrvaneThreadLibraryTest OrvaneThreadWrongVersion)

orvane_add_test(modPalettesTest SOURCES ${CMAKE_CURRENT_LIST_DIR}/modPalettesTest.cpp LIBS OrvaneThreadCore
                LABELS worker)
