# Flags that every target of the project gets.
#
# The iteration and the palette must be exact IEEE double arithmetic with every operation rounded on
# its own, so contraction into fused multiply-add is switched off everywhere and fast-math is never used.
add_compile_options(-ffp-contract=off -fno-fast-math -Wall -Wextra)
if(ORVANE_WERROR)
    add_compile_options(-Werror)
endif()

# Hardening, as Debian builds its packages: the linker's read-only relocations with every symbol bound
# at start, so no table of addresses stays writable; below, for the builds without a sanitizer, the
# stack protector and the checked C library functions. None of them changes an operation on numbers.
add_link_options(LINKER:-z,relro,-z,now)

if(ORVANE_SANITIZE)
    string(REPLACE ";" "," _orvane_sanitizers "${ORVANE_SANITIZE}")
    add_compile_options(-fsanitize=${_orvane_sanitizers} -fno-omit-frame-pointer -fno-sanitize-recover=all)
    add_link_options(-fsanitize=${_orvane_sanitizers})
else()
    # The stack protector on every function with a local array or a local whose address is taken,
    # and the C library's checked string and memory functions where the compiler knows the buffers'
    # sizes (they need optimisation: a build without it warns). A sanitizer checks the stack and
    # those calls itself, better; and with GCC 12, the stack protector and AddressSanitizer's stack
    # for use after return together make the row kernel's aligned vector loads of its locals fault.
    add_compile_options(-fstack-protector-strong $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-D_FORTIFY_SOURCE=2>)
endif()

# Shared libraries are opened by path and named without the "lib" prefix (OrvaneThread.so, Vellox5.so).
function(orvane_loadable_library target)
    set_target_properties(${target} PROPERTIES PREFIX "" CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN OFF)
endfunction()
