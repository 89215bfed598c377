// Runs number formatting and scanning in the C locale on the calling thread while the scope
// lives, so that '.' stays the decimal point whatever locale the process was given. Stack only.
#pragma once

#include <clocale>
#include <locale.h>

class CLocaleScope {
public:
    CLocaleScope() : previous(cLocale() ? uselocale(cLocale()) : static_cast<locale_t>(nullptr)) {}
    ~CLocaleScope() {
        if (previous) uselocale(previous);
    }
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    static locale_t cLocale() {
        static locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
        return locale;
    }

    locale_t previous;
};
