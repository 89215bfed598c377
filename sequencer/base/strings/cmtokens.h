// `CmTokens`: splits a UTF-16 text into tokens at any of a set of delimiter characters, one token
// per call, like a restartable strtok that never changes its source; and `getCharType`, the
// character classes of the small expression syntax of plug-in parameter descriptions.
//
// The tokenizer owns a copy of its text; the token it hands out belongs to it and stays valid
// until the next call. Used by one thread at a time.
#pragma once

#include "sequencer/foundation/containers/cmstring.h"

class CmTokens : public CmObject {
public:
    CMOBJECT_CLASS(CmTokens, CmObject)

    CmTokens() = default;
    explicit CmTokens(const char16* text);
    // Copies source, token and last delimiter; the copy starts again at the first token.
    CmTokens(const CmTokens& other);
    CmTokens& operator=(const CmTokens& other);

    // Equality, order and hash follow the source texts when the other object is a tokenizer.
    bool isEqual(const CmObject* other) const override;
    int32 compare(const CmObject* other) const override;
    uint32 hash(uint32 size) const override;
    CmObject* clone() const override { return new CmTokens(*this); }

    // The next token, never null: empty once the text is exhausted. Runs of delimiters never
    // give empty tokens.
    const char16* nextToken(const char16* delimiters);
    void reset() { offset = 0; }
    // The delimiter that ended the last token; 0 when the text ended; '\n' before the first call.
    char16 getLastDelimiter() const { return lastDelimiter; }

private:
    CmString source;
    // Index of the cursor within the source text.
    int32 offset = 0;
    CmString token;
    char16 lastDelimiter = u'\n';
};

// 4 white space, 2 opening and 3 closing brackets, 1 operator characters (and the terminator),
// 0 everything else.
int32 getCharType(char8 c);
