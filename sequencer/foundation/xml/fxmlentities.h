// The XML entity table shared by the program's own XML reader and writers, and the escaping
// routines that turn narrow or UTF-16 text into XML-safe text.
//
// The table keeps the HTML Latin-1 names and a set of ASCII names, each with its ISO 8859-1 and
// Mac OS Roman values, so that files of older versions that use them stay readable. Writing uses
// only what every XML parser knows: the predefined entities amp, lt, gt and quot, and numeric
// character references for everything else that needs escaping (dollar, circumflex, grave accent,
// tab, line feed, carriage return, no-break space, and every narrow byte of 0x80 and above, given
// as its Unicode code point). Reading maps a numeric reference back to the byte of the narrow code
// page (Windows-1252), so "&#x20ac;" and the "&#x80;" of older files both give the byte 0x80.
//
// The tables are built once, at start-up by the one-time procedure "FXmlParser" or on first use,
// and only read afterwards: any thread may call these functions.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class Buffer;

struct FXmlEntity {
    uint8 iso;      // ISO 8859-1 value
    uint8 macRoman; // Mac OS Roman value, 255 where Mac OS Roman has no such character
    const char8* name;
    // Set for the bytes that the full escape replaces (amp, lt, gt, quot, dollar, circ, grave,
    // line feed, carriage return, nbsp).
    bool escapeOnWrite;
};

// The 130 entries in table order.
const FXmlEntity* getXmlEntities(int32& count);
// The first entry named exactly name (length bytes), null when none or when the name holds a
// zero byte.
const FXmlEntity* findXmlEntity(const char8* name, int32 length);

// Decodes the body of one reference (the bytes between the ampersand and the semicolon): an
// entity name, "#" and decimal digits, or "#x" and hexadecimal digits. The byte is the table value
// (Mac OS Roman column when macRoman) or the narrow byte of the code point: values below 0x100
// as they are, others through Windows-1252. False for unknown names, the value 0 and code points
// the narrow page cannot hold.
bool decodeXmlReference(const char8* body, int32 length, bool macRoman, uint8& byte);

// Appends text. With basic, ampersand, less-than, greater-than and double quote become entity
// references (the apostrophe and bytes of 0x80 and above stay). Without basic (the full escape),
// additionally tab, line feed, carriage return, dollar, circumflex and grave accent become numeric
// references, and every byte of 0x80 and above becomes "&#x%x;" of its Unicode code point. Null
// text answers false, empty text true; false also when the buffer cannot grow.
bool appendEscaped(Buffer& buffer, const char8* text, bool basic);
// Replaces ampersand, less-than, greater-than and double quote by entity references and tab, line
// feed and carriage return by numeric references, converts the result to UTF-8 and appends it
// without a terminator; null answers false.
bool appendEscapedUtf8(Buffer& buffer, const char16* text);

// The reference text the full escape writes for a byte, null when the byte stays as it is.
const char8* getXmlEscape(uint8 byte);

// Builds the escaping tables; what the one-time procedure "FXmlParser" runs. Always true.
bool buildXmlEscapeTables();
