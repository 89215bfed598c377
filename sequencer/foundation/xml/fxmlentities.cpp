/*
 * Converts between characters and XML references, for writing and for reading. A fixed entity
 * table feeds a table of ready-made references for the 256 byte values, built once and then only
 * read. The writers take their replacements from that table or from a small basic set, while the
 * decoder looks names up in the entity table and computes numeric references digit by digit. The
 * full escape treats its bytes as Windows-1252; the UTF-8 writer takes UTF-16 and leaves
 * characters beyond ASCII unescaped.
 */
#include "sequencer/foundation/xml/fxmlentities.h"

#include "sequencer/base/containers/buffer.h"
#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/base/strings/codepage.h"
#include "sequencer/base/strings/textfunctions.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// clang-format off
const FXmlEntity entities[] = {
    {34, 34, "quot", true},
    {38, 38, "amp", true},
    {60, 60, "lt", true},
    {62, 62, "gt", true},
    {92, 92, "bsol", false},
    {39, 39, "apos", false},
    {33, 33, "excl", false},
    {35, 35, "num", false},
    {36, 36, "dollar", true},
    {37, 37, "percnt", false},
    {40, 40, "lpar", false},
    {41, 41, "rpar", false},
    {42, 42, "ast", false},
    {43, 43, "plus", false},
    {44, 44, "comma", false},
    {45, 45, "hyphen", false},
    {46, 46, "period", false},
    {47, 47, "sol", false},
    {58, 58, "colon", false},
    {59, 59, "semi", false},
    {61, 61, "equals", false},
    {63, 63, "quest", false},
    {64, 64, "commat", false},
    {91, 91, "lsqb", false},
    {93, 93, "rsqb", false},
    {94, 94, "circ", true},
    {95, 95, "horbar", false},
    {96, 96, "grave", true},
    {123, 123, "lcub", false},
    {124, 124, "verbar", false},
    {125, 125, "rcub", false},
    {126, 126, "tilde", false},
    {10, 10, "nl", true},
    {13, 13, "cr", true},
    {160, 202, "nbsp", true},
    {161, 193, "iexcl", false},
    {162, 162, "cent", false},
    {163, 163, "pound", false},
    {164, 255, "curren", false},
    {165, 180, "yen", false},
    {166, 255, "brvbar", false},
    {167, 164, "sect", false},
    {168, 172, "uml", false},
    {169, 169, "copy", false},
    {170, 187, "ordf", false},
    {171, 199, "laquo", false},
    {172, 194, "not", false},
    {174, 168, "reg", false},
    {175, 248, "macr", false},
    {176, 161, "deg", false},
    {177, 177, "plusmn", false},
    {178, 255, "sup2", false},
    {179, 255, "sup3", false},
    {180, 171, "acute", false},
    {181, 181, "micro", false},
    {182, 166, "para", false},
    {183, 225, "middot", false},
    {184, 252, "cedil", false},
    {185, 255, "sup1", false},
    {186, 188, "ordm", false},
    {187, 200, "raquo", false},
    {188, 255, "frac14", false},
    {189, 255, "frac12", false},
    {189, 255, "half", false},
    {190, 255, "frac34", false},
    {191, 192, "iquest", false},
    {192, 203, "Agrave", false},
    {193, 231, "Aacute", false},
    {194, 229, "Acirc", false},
    {195, 204, "Atilde", false},
    {196, 128, "Auml", false},
    {197, 129, "Aring", false},
    {198, 174, "AElig", false},
    {199, 130, "Ccedil", false},
    {200, 233, "Egrave", false},
    {201, 131, "Eacute", false},
    {202, 230, "Ecirc", false},
    {203, 232, "Euml", false},
    {204, 237, "Igrave", false},
    {205, 234, "Iacute", false},
    {206, 235, "Icirc", false},
    {207, 236, "Iuml", false},
    {208, 255, "ETH", false},
    {209, 132, "Ntilde", false},
    {210, 241, "Ograve", false},
    {211, 238, "Oacute", false},
    {212, 239, "Ocirc", false},
    {213, 205, "Otilde", false},
    {214, 133, "Ouml", false},
    {215, 255, "times", false},
    {216, 175, "Oslash", false},
    {217, 244, "Ugrave", false},
    {218, 242, "Uacute", false},
    {219, 243, "Ucirc", false},
    {220, 134, "Uuml", false},
    {221, 255, "Yacute", false},
    {222, 255, "THORN", false},
    {223, 167, "szlig", false},
    {224, 136, "agrave", false},
    {225, 135, "aacute", false},
    {226, 137, "acirc", false},
    {227, 139, "atilde", false},
    {228, 138, "auml", false},
    {229, 140, "aring", false},
    {230, 190, "aelig", false},
    {231, 141, "ccedil", false},
    {232, 143, "egrave", false},
    {233, 142, "eacute", false},
    {234, 144, "ecirc", false},
    {235, 145, "euml", false},
    {236, 147, "igrave", false},
    {237, 146, "iacute", false},
    {238, 148, "icirc", false},
    {239, 149, "iuml", false},
    {240, 255, "eth", false},
    {241, 150, "ntilde", false},
    {242, 152, "ograve", false},
    {243, 151, "oacute", false},
    {244, 153, "ocirc", false},
    {245, 155, "otilde", false},
    {246, 154, "ouml", false},
    {247, 214, "divide", false},
    {248, 191, "oslash", false},
    {249, 157, "ugrave", false},
    {250, 156, "uacute", false},
    {251, 158, "ucirc", false},
    {252, 159, "uuml", false},
    {253, 255, "yacute", false},
    {254, 255, "thorn", false},
    {255, 216, "yuml", false},
};
// clang-format on

constexpr int32 kEntityCount = static_cast<int32>(sizeof(entities) / sizeof(entities[0]));
// A row added or lost by accident fails to compile here. Two rows may share a value: frac12 and
// half both decode to 189.
static_assert(kEntityCount == 130);

// Every slot starts zeroed, so a byte without a reference reads as an empty string. Twelve
// characters are enough: the longest references have four hexadecimal digits, as in &#x20ac; which
// takes nine with its closing zero.
struct EscapeTables {
    // The reference the full escape writes for each byte; empty when the byte stays.
    char8 full[256][12] = {};

    EscapeTables() {
        for (int32 value = 0; value < 256; value++) {
            const FXmlEntity* entry = nullptr;
            for (const FXmlEntity& e : entities) {
                if (e.escapeOnWrite && e.iso == value) {
                    entry = &e;
                    break;
                }
            }
            // Only these four are written by name. The dollar sign is marked in the table too but
            // comes out as &#x24; and byte 0x80 becomes &#x20ac; from its Unicode value.
            const bool predefined = entry && (value == '"' || value == '&' || value == '<' || value == '>');
            if (predefined)
                std::snprintf(full[value], sizeof(full[value]), "&%s;", entry->name);
            else if (entry || value == '\t' || value >= 0x80)
                // Numeric references: the other names are not XML and break standard parsers.
                std::snprintf(full[value], sizeof(full[value]), "&#x%x;",
                              static_cast<uint32>(windows1252ToUnicode(static_cast<uint8>(value))));
        }
    }
};

// Built on the first call, which C++ lets only one thread do, and constant from then on.
const EscapeTables& tables() {
    static const EscapeTables built;
    return built;
}

// Lookups do not depend on this procedure having run, since tables() builds on demand.
OneTimeProcedure xmlParserProcedure(true, &buildXmlEscapeTables, "FXmlParser", 0);

// Takes a wide value so that both bytes and UTF-16 units can be passed. Null means the character
// is written as it is, the apostrophe included.
const char8* basicEscape(uint32 c) {
    switch (c) {
    case '&':
        return "&amp;";
    case '<':
        return "&lt;";
    case '>':
        return "&gt;";
    case '"':
        return "&quot;";
    default:
        return nullptr;
    }
}

bool isDigit(char8 c) {
    return c >= '0' && c <= '9';
}

} // namespace

bool buildXmlEscapeTables() {
    tables();
    return true;
}

const FXmlEntity* getXmlEntities(int32& count) {
    count = kEntityCount;
    return entities;
}

const FXmlEntity* findXmlEntity(const char8* name, int32 length) {
    if (!name || length <= 0) return nullptr;
    const auto n = static_cast<size_t>(length);
    // A name holding a zero byte is no entity name; comparing it as C text would stop early and
    // match a prefix.
    if (std::memchr(name, 0, n)) return nullptr;
    for (const FXmlEntity& e : entities) {
        // Equal lengths come first, so "ltx" does not match "lt" and memcmp stays inside both
        // names. Case counts: Auml is 196, auml is 228.
        if (std::strlen(e.name) == n && std::memcmp(e.name, name, n) == 0) return &e;
    }
    return nullptr;
}

// The body is what stands between the ampersand and the semicolon. macRoman picks the column for
// named entities only: "Auml" gives 128 with it and 196 without, while "#196" gives 196 either
// way.
bool decodeXmlReference(const char8* body, int32 length, bool macRoman, uint8& byte) {
    if (!body || length <= 0) return false;
    if (body[0] != '#') {
        const FXmlEntity* e = findXmlEntity(body, length);
        if (!e) return false;
        byte = macRoman ? e->macRoman : e->iso;
        return byte != 0;
    }
    uint32 value = 0;
    int32 i = 1;
    // Only a lower-case x marks hexadecimal, as in XML itself; an upper-case one fails below as a
    // digit.
    const bool hex = length > 1 && body[1] == 'x';
    if (hex) i = 2;
    // Refuses "#" and "#x", which hold no digits.
    if (i >= length) return false;
    for (; i < length; i++) {
        const int32 digit = hex ? hexDigitValue(body[i]) : (isDigit(body[i]) ? body[i] - '0' : -1);
        if (digit < 0) return false;
        value = value * (hex ? 16 : 10) + static_cast<uint32>(digit);
        // Tested after every digit, so value is at most 0x10FFFF before the next multiplication
        // and a long row of digits cannot overflow 32 bits.
        if (value > 0x10FFFF) return false;
    }
    if (value == 0) return false;
    if (value < 0x100) {
        // Below 0x100 the value is the byte: older files wrote the Windows-1252 bytes 0x80 to
        // 0x9F this way.
        byte = static_cast<uint8>(value);
        return true;
    }
    // Without this test the cast to char16 would drop the high bits and turn 0x10041 into 0x41,
    // the letter A.
    if (value > 0xFFFF) return false;
    // "#x20ac" arrives here and becomes byte 0x80; a character that Windows-1252 lacks gives a
    // negative result and is refused.
    const int32 narrow = unicodeToWindows1252(static_cast<char16>(value));
    if (narrow < 0) return false;
    byte = static_cast<uint8>(narrow);
    return true;
}

// The pointer leads into the static table, so the caller must not free it. Null means the byte is
// written as it is.
const char8* getXmlEscape(uint8 byte) {
    const char8* text = tables().full[byte];
    return text[0] ? text : nullptr;
}

// Copies unescaped stretches in one piece: with the basic set, "a<b" puts "a", then "&lt;", then
// "b" at the closing zero. The full set is not for UTF-8 text, as the two bytes C3 A4 of one
// character would become &#xc3;&#xa4; and read as two. A failed put leaves the earlier pieces in
// the buffer.
bool appendEscaped(Buffer& buffer, const char8* text, bool basic) {
    if (!text) return false;
    const EscapeTables& t = tables();
    const char8* run = text;
    for (const char8* p = text;; p++) {
        const uint8 c = static_cast<uint8>(*p);
        const char8* escape =
            c == 0 ? nullptr : (basic ? basicEscape(c) : (t.full[c][0] ? t.full[c] : nullptr));
        if (c != 0 && !escape) continue;
        // Two escapes in a row leave no stretch between them; the last stretch is flushed here
        // before the zero ends the loop.
        if (p > run && !buffer.put(run, static_cast<uint32>(p - run))) return false;
        if (c == 0) return true;
        if (!buffer.put(escape)) return false;
        run = p + 1;
    }
}

// The whole text is escaped as UTF-16 and converted once at the end, because a character beyond
// 0xFFFF is two units that must be converted together.
bool appendEscapedUtf8(Buffer& buffer, const char16* text) {
    if (!text) return false;
    std::u16string escaped;
    for (const char16* p = text; *p; p++) {
        const char8* escape = basicEscape(*p);
        // Written raw, these could be normalised by a reader, a tab in an attribute value to a
        // space; they become &#x9; &#xa; and &#xd; instead. The test also keeps the index within
        // the table's 256 rows.
        if (!escape && (*p == '\t' || *p == '\n' || *p == '\r')) escape = tables().full[*p];
        if (escape) {
            for (const char8* e = escape; *e; e++) escaped.push_back(static_cast<char16>(*e));
        } else {
            escaped.push_back(*p);
        }
    }
    if (escaped.empty()) return true;
    const std::string utf8 = utf16ToUtf8(escaped.data(), static_cast<int32>(escaped.size()));
    return buffer.put(utf8.data(), static_cast<uint32>(utf8.size()));
}
