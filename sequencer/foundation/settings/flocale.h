// The program's language: which of the fixed table of 50 languages the user interface is in.
// Every part of the program knows a language by its index in that table (0 English, 1 German,
// 2 French, 3 Japanese, ...).
//
// One process-wide object, made on first use and never destroyed. The language override is set
// on the main thread (start-up and language selection); reading it is safe from any thread.
// Without an override the user's UI language comes from the POSIX locale environment
// (LANGUAGE, LC_ALL, LC_MESSAGES, LANG), read on every call. The system's default language is
// the locale the process was started in (LC_ALL, else LANG), read once and kept.
//
// Lookups never fail: a language, code, name or id not in the table, and an index outside 0..49,
// answer row 0 (English).
#pragma once

#include "sequencer/base/objects/ftypes.h"

#include <atomic>

class FLocale {
public:
    static constexpr int32 kLanguageCount = 50;

    static FLocale* instance();

    // The override when one was set, otherwise the row of the user's UI language; 0 (English)
    // when that language is not in the table.
    int32 getLanguageIndex() const;
    void setLanguageIndex(int32 index);
    // The Windows primary language id of a row; English's for an index outside 0..49.
    uint16 getLanguageId(int32 index) const;
    // The first row with that primary language id, 0 when none.
    int32 findLanguageById(uint16 id) const;
    // The row of the system's default language, computed on the first call and kept.
    int32 getSystemLanguageIndex();
    // True for the East Asian languages: Japanese (3), Chinese (9) and Korean (17).
    static bool getLanguageTraits(int32 index);
    // Whether byte starts a double-byte character in the language's ANSI code page.
    static bool isLeadByte(int32 languageIndex, uint8 byte);
    // The row's two-letter code ("us" for English, "jp" for Japanese) and English name.
    static const char8* getLanguageCode(int32 index);
    static const char16* getLanguageName(int32 index);
    // The first row whose code (name) is exactly this text, case-sensitive; 0 when none.
    static int32 findLanguageByCode(const char8* code);
    static int32 findLanguageByName(const char16* name);
    // The user's measurement system: 1 metric, 0 U.S., -1 when the locale does not say.
    static int32 getMeasurementSystem();

    // The Windows primary language id for a POSIX locale name such as "de_DE.UTF-8"; English
    // (0x09) for "C", "POSIX" and empty names, 0 for a language Windows' table does not know.
    static uint16 primaryLanguageOfLocaleName(const char8* name);

private:
    FLocale() = default;

    std::atomic<int32> overrideIndex{-1};
    // -1 until getSystemLanguageIndex computed it.
    std::atomic<int32> systemIndex{-1};
};
