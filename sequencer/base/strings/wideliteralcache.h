// The wide-literal cache: turns a narrow string literal into a UTF-16 copy once and hands out the
// same copy for the rest of the process. It is the source of every UI-string constant; most
// requests come from static initialisers before the main function.
//
// The cache owns every copy; a copy is freed only at process exit, so a returned pointer may be
// kept and compared by address for the whole run. The key is the literal's address, not its
// text: two literals with equal text at different addresses get two copies.
// Any thread may call it: lookups and inserts are guarded by one lock.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class WideLiteralCache {
public:
    // The process-wide instance, made on first call (safe against concurrent first calls); the
    // first call also arranges for `clear` to run at exit.
    static WideLiteralCache* instance();

    // The cached copy of literal (7-bit ASCII in practice; other bytes are taken as
    // Windows-1252), made on first request. Never null for a non-null literal.
    const char16* wideString(const char8* literal);
    // The UTF-16 unit of c, remembered on first request.
    char16 wideChar(char8 c);

    // Frees every copy and both maps; runs at exit.
    void clear();

    // Numbers of cached literals and characters, for diagnostics.
    int32 countStrings() const;
    int32 countChars() const;

    WideLiteralCache(const WideLiteralCache&) = delete;
    WideLiteralCache& operator=(const WideLiteralCache&) = delete;

private:
    WideLiteralCache();
    ~WideLiteralCache();

    struct Maps;
    Maps* maps;
};
