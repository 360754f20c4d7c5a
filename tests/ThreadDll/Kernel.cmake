# The row kernel: pixel-exact against the scalar iteration on every compiled instruction set, its
# interior proofs, and no fused multiply-add anywhere in the numeric core's object code.
orvane_add_test(RowKernelTest SOURCES ${CMAKE_CURRENT_LIST_DIR}/RowKernelTest.cpp LIBS OrvaneThreadCore LABELS kernel)
orvane_add_test(InteriorTest SOURCES ${CMAKE_CURRENT_LIST_DIR}/InteriorTest.cpp LIBS OrvaneThreadCore LABELS kernel)

find_program(ORVANE_OBJDUMP objdump REQUIRED)
add_test(NAME NoFusedMultiplyAdd
         COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/NoFusedMultiplyAdd.sh ${ORVANE_OBJDUMP} $<TARGET_FILE:OrvaneThreadCore>)
set_tests_properties(NoFusedMultiplyAdd PROPERTIES LABELS kernel)

# The deep path: the wide number, the reference orbit and whole small pictures against a direct count.
orvane_add_test(DeepBandTest SOURCES ${CMAKE_CURRENT_LIST_DIR}/DeepBandTest.cpp LIBS OrvaneThreadCore LABELS kernel)
orvane_add_test(DeepOffsetTest SOURCES ${CMAKE_CURRENT_LIST_DIR}/DeepOffsetTest.cpp LIBS OrvaneThreadCore LABELS kernel)
