# Flags that every target of the project gets.
#
# The iteration and the palette must be exact IEEE double arithmetic with every operation rounded on
# its own, so contraction into fused multiply-add is switched off everywhere and fast-math is never used.
add_compile_options(-ffp-contract=off -fno-fast-math -Wall -Wextra)
if(ORVANE_WERROR)
    add_compile_options(-Werror)
endif()

if(ORVANE_SANITIZE)
    string(REPLACE ";" "," _orvane_sanitizers "${ORVANE_SANITIZE}")
    add_compile_options(-fsanitize=${_orvane_sanitizers} -fno-omit-frame-pointer -fno-sanitize-recover=all)
    add_link_options(-fsanitize=${_orvane_sanitizers})
endif()

# Shared libraries are opened by path and named without the "lib" prefix (OrvaneThread.so, Vellox5.so).
function(orvane_loadable_library target)
    set_target_properties(${target} PROPERTIES PREFIX "" CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN OFF)
endfunction()
