/*
 * Turns a document tree into XML text from the top down. writeDocument puts out the declaration
 * and the root element, after which writeContainer and writeEntries call each other for every
 * nested level. A text leaf is brought to UTF-8, escaped into a Buffer and sent out by writeLine
 * as one finished line. The bytes written here pass through writeBytes, where a short write
 * becomes false; the callers hand that up, so a failure ends the document at that point and leaves
 * the part already written in the output.
 */
#include "sequencer/audio/files/metadata/aixmlwriter.h"

#include "sequencer/audio/files/metadata/aixmlattributes.h"
#include "sequencer/base/containers/buffer.h"
#include "sequencer/base/strings/codepage.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/attributes/fattributevalue.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/streams/fstream.h"

#include <cstring>
#include <string>

namespace {

// An array rather than a pointer, so that writeDocument can take its length with sizeof, less the
// closing zero. Its line end is part of the text and does not follow setLineEnd.
constexpr char8 kDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
constexpr const char8* kRootElement = "BWFXML";

// The length of the well-formed UTF-8 sequence at text (at most length bytes) and its code point;
// 0 for a broken one.
int32 sequenceAt(const uint8* text, int32 length, uint32& codePoint) {
    // Reads the first byte before looking at length, so the caller must have at least one byte
    // left, as the loop in appendText ensures.
    const uint8 lead = text[0];
    int32 size = 0;
    uint32 minimum = 0;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        size = 2;
        codePoint = lead & 0x1Fu;
        minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        size = 3;
        codePoint = lead & 0x0Fu;
        minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        size = 4;
        codePoint = lead & 0x07u;
        minimum = 0x10000;
    } else {
        return 0;
    }
    if (size > length) return 0;
    for (int32 i = 1; i < size; i++) {
        if ((text[i] & 0xC0) != 0x80) return 0;
        // Each following byte adds six bits: E2 82 AC goes from 0x2 over 0x82 to 0x20AC.
        codePoint = (codePoint << 6) | (text[i] & 0x3Fu);
    }
    // The minimum catches characters coded longer than needed: E0 80 AF would give 0x2F, below
    // 0x800. F4 90 80 80 gives 0x110000 and fails at the upper end.
    if (codePoint < minimum || codePoint > 0x10FFFF) return 0;
    if (codePoint >= 0xD800 && codePoint <= 0xDFFF) return 0;
    return size;
}

// Characters of the XML 1.0 production Char, without the line feed (texts are cut there).
bool isWritableCharacter(uint32 c) {
    if (c < 0x20) return c == 0x09 || c == 0x0D;
    return c != 0xFFFE && c != 0xFFFF;
}

bool isUtf8(const char8* text) {
    std::u16string ignored;
    return utf8ToUtf16(text, ignored);
}

} // namespace

AIXmlWriter::AIXmlWriter(FStream* output) : FXmlWriter(output) {}

bool AIXmlWriter::writeBytes(const char8* bytes, uint32 count) {
    FStream* stream = getOutput();
    if (count == 0) return true;
    return stream && stream->writeRaw(bytes, count) == static_cast<int64>(count);
}

bool AIXmlWriter::writeLine(const char8* text, int32 indentLevel) {
    if (!text || !*text) return true;
    if (indent)
        for (int32 i = 0; i < indentLevel; i++)
            if (!writeBytes("\t", 1)) return false;
    if (!writeBytes(text, static_cast<uint32>(std::strlen(text)))) return false;
    return !lineEnd || writeBytes("\r\n", 2);
}

bool AIXmlWriter::appendText(Buffer& line, const char8* text, int32 length) {
    if (!text) return false;
    const auto* bytes = reinterpret_cast<const uint8*>(text);
    int32 at = 0;
    while (at < length) {
        uint32 c = 0;
        const int32 size = sequenceAt(bytes + at, length - at, c);
        if (size == 0) {
            // A broken sequence is no character: its first byte is left out.
            at++;
            // Only one byte is skipped, so reading picks up again at the next good character: of
            // E2 82 41, E2 goes first, then 82 as no lead byte, and 41 is kept.
            continue;
        }
        bool ok = true;
        if (c == '&')
            ok = line.put("&amp;");
        else if (c == '<')
            ok = line.put("&lt;");
        else if (c == '>')
            ok = line.put("&gt;");
        else if (isWritableCharacter(c))
            ok = line.put(bytes + at, static_cast<uint32>(size));
        if (!ok) return false;
        at += size;
    }
    return true;
}

bool AIXmlWriter::writeUtf8TextElement(const char8* name, const char8* utf8, int32 length) {
    if (!name) return false;
    Buffer line;
    if (!line.put("<") || !line.put(name) || !line.put(">")) return false;
    if (!appendText(line, utf8, length)) return false;
    // writeLine measures the line with strlen, so it needs the closing zero. A zero inside the
    // text cannot cut it short, because appendText leaves control characters out.
    if (!line.put("</") || !line.put(name) || !line.put(">") || !line.endString8()) return false;
    return writeLine(line.str8(), getDepth());
}

bool AIXmlWriter::writeTextElement(const char8* name, const char8* text) {
    if (!text) return false;
    if (isUtf8(text)) return writeUtf8TextElement(name, text, static_cast<int32>(std::strlen(text)));
    // Not UTF-8: the program's narrow text.
    String narrow(text);
    // The 16-bit overload converts to UTF-8 and does not come back here, so the two cannot call
    // each other endlessly.
    return writeTextElement(name, narrow.text16());
}

bool AIXmlWriter::writeTextElement(const char8* name, const char16* text) {
    if (!text) return false;
    const std::string utf8 = utf16ToUtf8(text);
    return writeUtf8TextElement(name, utf8.c_str(), static_cast<int32>(utf8.size()));
}

bool AIXmlWriter::writeContainer(const char8* name, const AIXmlAttributes& container) {
    return startElement(name, 0, nullptr, nullptr, false) && writeEntries(container) && endElement(name);
}

bool AIXmlWriter::writeEntries(const AIXmlAttributes& container) {
    for (int32 i = 0; i < container.count(); i++) {
        FStringIDAttribute* entry = container.entryAt(i);
        const char8* name = entry->getName();
        if (entry->isString()) {
            const bool ok = entry->isWide() ? writeTextElement(name, entry->getString16())
                                            : writeTextElement(name, entry->getString8());
            if (!ok) return false;
        } else if (AIXmlAttributes* child = AIXmlAttributes::childOf(entry)) {
            if (!writeContainer(name, *child)) return false;
        } else if (CmArray* list = AIXmlAttributes::listOf(entry)) {
            // A list has no element of its own: a list TRACK with two items gives two TRACK
            // elements in a row.
            for (int32 k = 0; k < list->count(); k++) {
                CmObject* item = list->at(k);
                if (!item || !item->isTypeOf("AIXmlAttributes")) continue;
                if (!writeContainer(name, *static_cast<AIXmlAttributes*>(item))) return false;
            }
        }
    }
    return true;
}

bool AIXmlWriter::writeDocument(const AIXmlAttributes& root) {
    FStream* stream = getOutput();
    if (!stream) return false;
    if (!writeBytes(kDeclaration, sizeof(kDeclaration) - 1)) return false;
    if (!writeContainer(kRootElement, root)) return false;
    // Chunks have even sizes.
    const int64 end = stream->tell();
    // tell counts from the start of the stream, so the document has an even size only if it began
    // at an even position. serialise starts at 0.
    if (end >= 0 && (end & 1) != 0) return writeBytes(" ", 1);
    return end >= 0;
}
