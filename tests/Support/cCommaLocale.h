#pragma once
// Switches LC_NUMERIC to an installed locale whose decimal separator is a comma for its lifetime,
// and back to the one before. scripts/bootstrap.sh generates de_DE.UTF-8 on every machine it
// prepares.

#include <clocale>
#include <string>

class cCommaLocale {
public:
    cCommaLocale() : Previous(std::setlocale(LC_NUMERIC, nullptr)) {
        for (const char* Candidate :
             {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "nl_NL.UTF-8", "de_DE"}) {
            if (std::setlocale(LC_NUMERIC, Candidate) != nullptr &&
                std::localeconv()->decimal_point[0] == ',') {
                Name = Candidate;
                return;
            }
        }
        std::setlocale(LC_NUMERIC, Previous.c_str());
    }
    ~cCommaLocale() { std::setlocale(LC_NUMERIC, Previous.c_str()); }
    cCommaLocale(const cCommaLocale&) = delete;
    cCommaLocale& operator=(const cCommaLocale&) = delete;

    // The locale in use; null when none with a decimal comma is installed (and nothing changed).
    const char* Name = nullptr;

private:
    std::string Previous;
};
