// `IStringTableHandler`: what a string-table reader hands its languages and entries to. The
// translator is the handler in normal use; the format check brings one of its own.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class IStringTableHandler {
public:
    // A language of the table: its code (the first two characters identify it) and its display
    // name. Answers 0.
    virtual int32 addLanguage(const char8* code, const char16* name) = 0;
    // The text of key in the language code: 0 when the entry was taken, 1 when it was ignored,
    // kResultFailed to make the reader stop with an error.
    virtual int32 addString(const char16* key, const char8* code, const char16* text) = 0;

protected:
    ~IStringTableHandler() = default;
};
