// `CmRegularExpression`: the file-name expression of the finder and the file type filters, a
// wildcard pattern with a case switch. '*' stands for any sequence, '?' for zero or one
// character, '\' makes the next pattern character literal (one that ends the pattern stands for
// itself); matching is anchored at both ends. A pattern holding "**" whose first star does not
// follow a backslash is no wildcard pattern: it matches only its own text. A star reached when
// the subject is used up matches only as the pattern's last element.
//
// Matching takes (pattern length x subject length) steps at most, whatever the pattern.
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
    // Whether the pattern (UTF-16, length n) holds the double star of a plain text.
    static bool isLiteral(const char16* p, int32 n);
    // Whether subject matches the pattern from index start on.
    bool matchAt(const char16* p, int32 n, const char16* subject, int32 start) const;
    bool sameCharacter(char16 a, char16 b) const;
};
