#include "sequencer/ui/standard/cmregularexpression.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/codepage.h"
#include "sequencer/base/strings/textfunctions.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fstream.h"

#include <vector>

CMOBJECT_REGISTER(CmRegularExpression, CmObject, 0)

namespace {

constexpr char16 kEscape = u'\\';
constexpr char16 kOne = u'?';
constexpr char16 kAny = u'*';

int32 lengthOf(const char16* text) {
    int32 n = 0;
    while (text[n]) ++n;
    return n;
}

// The pattern as UTF-16, whichever form the string holds.
String widePattern(const String& expression) {
    String wide(expression);
    if (!wide.isWide()) wide.toWideString(kCodePageAnsi);
    return wide;
}

} // namespace

CmRegularExpression::CmRegularExpression(const char16* pattern, bool caseSensitive)
    : expression(pattern ? pattern : u""), caseSensitive(caseSensitive) {}

CmRegularExpression::CmRegularExpression(const CmRegularExpression& other)
    : CmObject(other), expression(other.expression), caseSensitive(other.caseSensitive) {}

bool CmRegularExpression::sameCharacter(char16 a, char16 b) const {
    return caseSensitive ? a == b : toLower(a) == toLower(b);
}

bool CmRegularExpression::isLiteral(const char16* p, int32 n) {
    // A double star not preceded by a backslash right before it.
    for (int32 i = 1; i < n; ++i)
        if (p[i] == kAny && p[i - 1] == kAny && (i == 1 || p[i - 2] != kEscape)) return true;
    return false;
}

bool CmRegularExpression::matches(const char16* subject) const {
    if (!subject) subject = u"";
    const String pattern = widePattern(expression);
    if (isLiteral(pattern.text16(), pattern.length()))
        return pattern.compare(ConstString(subject), caseSensitive ? ConstString::kCaseSensitive
                                                                   : ConstString::kCaseInsensitive) == 0;
    return matchAt(pattern.text16(), pattern.length(), subject, 0);
}

bool CmRegularExpression::matchFrom(const char16* subject, int32 patternPos) const {
    const String pattern = widePattern(expression);
    return matchAt(pattern.text16(), pattern.length(), subject ? subject : u"", patternPos);
}

// Whether the subject from index j on matches the pattern from index i on, for every j and i at
// once, from the pattern's end backwards: each pair is decided once, so a pattern full of stars
// costs (pattern length x subject length) steps instead of trying every split again and again.
//
// The rules, per pattern element at i (m = subject length, n = pattern length):
// - past the end: only the exhausted subject matches;
// - '?': the rest with or without the character at j;
// - '*': on an exhausted subject only when it is the last element; otherwise the rest from any
//   later start, the end of the subject included;
// - '\': the next element taken literally; one that ends the pattern stands for itself;
// - any other element: the character at j, then the rest.
bool CmRegularExpression::matchAt(const char16* p, int32 n, const char16* s, int32 start) const {
    if (start < 0) start = 0;
    const int32 m = lengthOf(s);
    if (start >= n) return m == 0;
    const size_t width = static_cast<size_t>(m) + 1;
    // Rows for the pattern indexes i + 1 and i + 2 (an escape steps two), filled from n down.
    std::vector<uint8> next(width, 0), afterNext(width, 0), row(width, 0);
    next[static_cast<size_t>(m)] = 1; // i = n: only the exhausted subject
    for (int32 i = n - 1; i >= start; --i) {
        const char16 c = p[i];
        if (c == kOne) {
            for (int32 j = 0; j <= m; ++j) row[j] = next[j] || (j < m && next[j + 1]);
        } else if (c == kAny) {
            uint8 any = next[static_cast<size_t>(m)];
            row[static_cast<size_t>(m)] = i == n - 1 ? 1 : 0;
            for (int32 j = m - 1; j >= 0; --j) {
                any = any || next[j];
                row[j] = any;
            }
        } else {
            const bool escaped = c == kEscape && i + 1 < n;
            const char16 literal = escaped ? p[i + 1] : c;
            const std::vector<uint8>& rest = escaped ? afterNext : next;
            row[static_cast<size_t>(m)] = 0;
            for (int32 j = 0; j < m; ++j) row[j] = sameCharacter(literal, s[j]) && rest[j + 1];
        }
        afterNext.swap(next);
        next.swap(row);
    }
    return next[0] != 0;
}

bool CmRegularExpression::save(CmArchive& archive) {
    FStream* stream = archive.getStream();
    return stream && expression.writeToArchive(archive) && stream->writeInt16(caseSensitive ? 1 : 0) &&
           archive.checkStream() == 0;
}

bool CmRegularExpression::load(CmArchive& archive) {
    String pattern;
    if (!pattern.readFromArchive(archive)) return false;
    expression.take(pattern);
    int16 flag = 1;
    FStream* stream = archive.getStream();
    if (stream && stream->readInt16(flag) && archive.checkStream() == 0) caseSensitive = flag != 0;
    return true;
}

bool CmRegularExpression::storeAttributes(FAttributes& attributes) {
    attributes.setString(kExpressionAttribute, expression.text16());
    attributes.setInt(kCaseSensitiveAttribute, int64(caseSensitive ? 1 : 0));
    return true;
}

bool CmRegularExpression::restoreAttributes(FAttributes& attributes) {
    String pattern;
    if (attributes.getString(kExpressionAttribute, pattern)) expression.take(pattern);
    int64 flag = 0;
    if (attributes.getInt(kCaseSensitiveAttribute, flag)) caseSensitive = flag > 0;
    return true;
}
