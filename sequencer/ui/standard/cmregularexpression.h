// `CmRegularExpression`: the file-name expression of the finder and the file type filters, a
// wildcard pattern with a case switch. '*' stands for any sequence, '?' for zero or one
// character, '\' makes the next pattern character literal; matching is anchored at both ends.
// A pattern holding an unescaped "**" is no wildcard pattern: it matches only its own text.
//
// Stored as the pattern and the flag, in archives and as the attributes "Expression" and
// "CaseSensitive". One thread at a time.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/strings/fstring.h"

class CmRegularExpression : public CmObject {
public:
    CMOBJECT_CLASS(CmRegularExpression, CmObject)

    // The attribute names of the stored form.
    static constexpr const char8* kExpressionAttribute = "Expression";
    static constexpr const char8* kCaseSensitiveAttribute = "CaseSensitive";

    explicit CmRegularExpression(const char16* pattern = nullptr, bool caseSensitive = true);
    CmRegularExpression(const CmRegularExpression& other);

    // Whether the whole subject matches the pattern.
    bool matches(const char16* subject) const;
    // Whether subject matches the pattern from patternPos to its end.
    bool matchFrom(const char16* subject, int32 patternPos) const;

    // The pattern in the string archive form, then the flag as a 16-bit boolean. Loading keeps
    // the expression as it was unless the pattern was read.
    bool load(CmArchive& archive) override;
    bool save(CmArchive& archive) override;
    bool storeAttributes(FAttributes& attributes) override;
    // "CaseSensitive" above 0 is true; without it the flag stays.
    bool restoreAttributes(FAttributes& attributes) override;
    CmObject* clone() const override { return new CmRegularExpression(*this); }

    String expression;
    bool caseSensitive = true;

private:
    // replacedStar: the pattern index of a '*' that counts as '?' for this call.
    // p and n: the pattern as UTF-16 and its length.
    bool matchAt(const char16* p, int32 n, const char16* subject, int32 i, int32 replacedStar) const;
    bool sameCharacter(char16 a, char16 b) const;
};
