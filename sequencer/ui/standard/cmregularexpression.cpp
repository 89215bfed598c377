#include "sequencer/ui/standard/cmregularexpression.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/codepage.h"
#include "sequencer/base/strings/textfunctions.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fstream.h"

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

bool CmRegularExpression::matches(const char16* subject) const {
    if (!subject) subject = u"";
    const String pattern = widePattern(expression);
    const char16* p = pattern.text16();
    const int32 n = pattern.length();
    // An unescaped double star makes the pattern a plain text. Escapes are read from the start,
    // so an escaped backslash does not escape the star after it.
    bool literal = false;
    for (int32 i = 0; i + 1 < n && !literal; ++i) {
        if (p[i] == kEscape) {
            ++i;
            continue;
        }
        literal = p[i] == kAny && p[i + 1] == kAny;
    }
    if (literal)
        return pattern.compare(ConstString(subject), caseSensitive ? ConstString::kCaseSensitive
                                                                   : ConstString::kCaseInsensitive) == 0;
    return matchAt(p, n, subject, 0, -1);
}

bool CmRegularExpression::matchFrom(const char16* subject, int32 patternPos) const {
    const String pattern = widePattern(expression);
    return matchAt(pattern.text16(), pattern.length(), subject ? subject : u"", patternPos, -1);
}

bool CmRegularExpression::matchAt(const char16* p, int32 n, const char16* s, int32 i,
                                  int32 replacedStar) const {
    if (i < 0) i = 0;
    if (i >= n) return *s == 0;
    int32 j = 0;
    while (i < n) {
        const char16 c = p[i];
        if (c == kOne || (c == kAny && i == replacedStar)) {
            if (matchAt(p, n, s + j, i + 1, -1)) return true;
            return s[j] != 0 && matchAt(p, n, s + j + 1, i + 1, -1);
        }
        if (c == kAny) {
            if (s[j] == 0) return i == n - 1;
            // The star counts as '?' from each start on, so it takes what lies before.
            const int32 length = lengthOf(s);
            for (int32 t = j; t < length; ++t)
                if (matchAt(p, n, s + t, i, i)) return true;
            return false;
        }
        // A backslash that ends the pattern has nothing to escape: it stands for itself rather
        // than stepping past the pattern's end.
        if (c == kEscape && i + 1 < n) ++i;
        if (s[j] == 0 || !sameCharacter(p[i], s[j])) return false;
        ++i;
        ++j;
    }
    return s[j] == 0;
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
