#pragma once
// The fonts the system names, mapped to fonts that are installed here, and text made ready for
// cairo's text calls (which draw nothing of, and break on, invalid UTF-8).

#include <string>
#include <string_view>

class cFontMap {
public:
    struct cFont {
        std::string Family; // the family to select
        bool Symbol;        // the system's symbol font: its codes are translated by ToUnicode
    };

    // "WingDings" (in any letter case) is the symbol font, drawn with DejaVu Sans; every other name
    // is a family name that fontconfig resolves.
    static cFont Resolve(std::string_view Name);

    // Text as valid UTF-8. A byte that does not begin a valid UTF-8 sequence is read as a Latin-1 code.
    // For the symbol font the codes 0xE7 and 0xE8 become the heavy arrows pointing left (U+2B05) and
    // right (U+27A1), which DejaVu Sans draws; other codes stay as they are.
    static std::string ToUnicode(std::string_view Text, bool Symbol);
};
