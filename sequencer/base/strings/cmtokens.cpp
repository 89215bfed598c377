/*
 * Cuts a text into tokens by moving a cursor over the tokenizer's own copy, and sorts single
 * characters into syntax classes. Each nextToken call skips delimiters, copies the run that
 * follows into the token member and leaves the cursor on the delimiter behind it. Comparison and
 * hashing look at the source text alone, so the cursor and the current token never affect them.
 */
#include "sequencer/base/strings/cmtokens.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/textfunctions.h"

#include <cstring>

CMOBJECT_REGISTER(CmTokens, CmObject, 0)

namespace {

bool isDelimiter(char16 c, const char16* delimiters) {
    // Without a delimiter set nothing splits, so the whole remaining text becomes one token.
    if (!delimiters) return false;
    for (const char16* d = delimiters; *d; ++d)
        if (*d == c) return true;
    return false;
}

} // namespace

CmTokens::CmTokens(const char16* text) : source(text ? text : u"") {}

CmTokens::CmTokens(const CmTokens& other)
    : CmObject(other), source(other.source), token(other.token), lastDelimiter(other.lastDelimiter) {}

CmTokens& CmTokens::operator=(const CmTokens& other) {
    if (this != &other) {
        source.getString() = other.source.getString();
        token.getString() = other.token.getString();
        lastDelimiter = other.lastDelimiter;
        offset = 0;
    }
    return *this;
}

bool CmTokens::isEqual(const CmObject* other) const {
    if (other && other->isTypeOf("CmTokens"))
        return source.isEqual(&static_cast<const CmTokens*>(other)->source);
    return CmObject::isEqual(other);
}

int32 CmTokens::compare(const CmObject* other) const {
    if (other && other->isTypeOf("CmTokens"))
        return source.compare(&static_cast<const CmTokens*>(other)->source);
    return CmObject::compare(other);
}

uint32 CmTokens::hash(uint32 size) const {
    return source.hash(size);
}

const char16* CmTokens::nextToken(const char16* delimiters) {
    const String& text = source.getString();
    const char16* start = text.text16();
    int32 length = text.length();
    if (offset >= length) {
        token.getString().assign(static_cast<const char16*>(nullptr));
        lastDelimiter = 0;
        return token.getString().text16();
    }
    while (offset < length && isDelimiter(start[offset], delimiters)) offset++;
    if (offset >= length) {
        token.getString().assign(static_cast<const char16*>(nullptr));
        return token.getString().text16();
    }
    int32 count = 0;
    while (offset + count < length && !isDelimiter(start[offset + count], delimiters)) count++;
    // The cursor stops on the delimiter, and the next call skips it. For "a,,b" split at ',', the
    // first call gives "a" and leaves offset 1; the second skips to 3, gives "b" and records 0.
    lastDelimiter = offset + count < length ? start[offset + count] : 0;
    token.getString().assign(start + offset, count);
    offset += count;
    return token.getString().text16();
}

int32 getCharType(char8 c) {
    // The zero test keeps the terminator out of the white space class, so it ends an expression
    // like an operator.
    if (c != 0 && isCharWhiteSpace(c)) return 4;
    if (c == '(' || c == '[' || c == '{') return 2;
    if (c == ')' || c == ']' || c == '}') return 3;
    if (c == 0 || std::strchr("+-*/&|=<>!~", c)) return 1;
    return 0;
}
