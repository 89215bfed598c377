/*
 * Holds a text as bytes plus the flag `wide`, and moves it between encodings, the editor view,
 * attribute lists, archives and text files. The flag decides how the bytes are counted and read,
 * so content and flag have to change together. Conversion to UTF-16, replacement and loading build
 * a separate `Buffer` and hand it over with `take` once it is complete, so a failure before that
 * leaves the old text in place. The methods that read the text out rely on `countCharacters`,
 * which copes with a zero inside the fill size and with none. `setText` and `appendText` leave the
 * view alone; their caller brings it up to date.
 */
#include "sequencer/ui/values/text/utexteditorbuffer.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/codepage.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/strings/textfunctions.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/attributes/fattributevalue.h"
#include "sequencer/foundation/streams/fstream.h"
#include "sequencer/ui/values/text/utextbufferview.h"

#include <cstring>
#include <string>

CMOBJECT_REGISTER(UTextEditorBuffer, CmBuffer, 1)

namespace {

constexpr uint8 kByteOrderMark[3] = {0xEF, 0xBB, 0xBF};
// Has to stay lower-case: the search folds only the bytes it looks through, not the pattern.
constexpr char8 kUtf8Declaration[] = "encoding=\"utf-8\"";
// The words around the attribute list of the stored form; written as 0, never read.
constexpr int32 kReservedWords = 5;

// The bytes before the first zero byte, at most count.
uint32 lengthBeforeZero(const char8* bytes, uint32 count) {
    const void* zero = bytes ? std::memchr(bytes, 0, count) : nullptr;
    return zero ? uint32(static_cast<const char8*>(zero) - bytes) : (bytes ? count : 0);
}

bool containsIgnoringCase(const char8* bytes, uint32 count, const char8* pattern) {
    const uint32 patternLength = uint32(std::strlen(pattern));
    // Adding on the left avoids an unsigned underflow for short input: with 10 bytes and the
    // 16-character declaration, 0 + 16 <= 10 fails at once and no byte is read.
    for (uint32 at = 0; at + patternLength <= count; at++) {
        uint32 i = 0;
        while (i < patternLength) {
            char8 c = bytes[at + i];
            if (c >= 'A' && c <= 'Z') c = char8(c - 'A' + 'a');
            if (c != pattern[i]) break;
            i++;
        }
        if (i == patternLength) return true;
    }
    return false;
}

bool writeUtf16LittleEndian(FStream& stream, const std::u16string& units) {
    std::string bytes;
    bytes.reserve(units.size() * 2);
    // Splitting each unit by hand makes the output independent of the machine's byte order: 0x0041
    // is written as 41 00.
    for (char16 unit : units) {
        bytes.push_back(char(unit & 0xFF));
        bytes.push_back(char(unit >> 8));
    }
    return stream.writeRaw(bytes.data(), int64(bytes.size())) == int64(bytes.size());
}

} // namespace

UTextEditorBuffer::UTextEditorBuffer(bool wide) : wide(wide) {}

UTextEditorBuffer::UTextEditorBuffer(const UTextEditorBuffer& other)
    : CmBuffer(other), cursor(other.cursor), wide(other.wide) {}

// The old bytes have to go along with the old width, or they would be read in units of the wrong
// size. Cursor and view stay.
void UTextEditorBuffer::reset(bool newWide) {
    wide = newWide;
    setFillSize(0);
}

int32 UTextEditorBuffer::countCharacters() const {
    // An odd last byte of wide content is not counted: a fill size of 7 gives 3 units.
    const uint32 units = getFillSize() / unitSize();
    if (!wide) return int32(lengthBeforeZero(str8(), units));
    const char16* text = str16();
    uint32 n = 0;
    while (n < units && text[n] != 0) n++;
    return int32(n);
}

void UTextEditorBuffer::getText(String& out) const {
    const int32 n = countCharacters();
    if (wide)
        out.assign(n > 0 ? str16() : u"", n, false);
    else
        out.assign(n > 0 ? str8() : "", n, false);
}

// The zero is put behind the text and the fill size is then set back, so the zero stays in memory
// without counting as content. The memory is asked for again after `put`, which may have moved it.
// If `put` fails, an empty literal of the right width is returned, so the caller still gets
// terminated text.
const void* UTextEditorBuffer::terminatedText() {
    const uint32 fill = getFillSize();
    const uint32 characters = uint32(countCharacters());
    if (characters * unitSize() < fill) return getMemory(); // a zero lies within the fill
    const bool terminated = wide ? put(char16(0)) : put(char8(0));
    setFillSize(fill);
    if (!terminated) return wide ? static_cast<const void*>(u"") : static_cast<const void*>("");
    return getMemory();
}

// `bytes` may point into this buffer's own memory, as it does for `detectEncoding` and
// `toWideString`, so the source must stay untouched until `take`. The first conversion only
// measures, the second writes. For "ab" and a zero byte, length and units are 2, the fill size
// becomes 4, and the zero character makes it 6. Input without text succeeds and leaves just the
// zero character.
bool UTextEditorBuffer::takeWideFrom(const char8* bytes, uint32 count, uint32 codePage) {
    const uint32 length = lengthBeforeZero(bytes, count);
    Buffer converted;
    if (length > 0) {
        const int32 units = convertToWide(codePage, bytes, int32(length), nullptr, 0);
        if (units <= 0) return false;
        if (!converted.grow(uint32(units + 1) * 2)) return false;
        if (convertToWide(codePage, bytes, int32(length), converted.str16(), units) != units) return false;
        converted.setFillSize(uint32(units) * 2);
    }
    if (!converted.put(char16(0))) return false;
    converted.setDelta(getDelta());
    take(converted);
    wide = true;
    return true;
}

bool UTextEditorBuffer::toWideString(int32 codePage) {
    if (wide) return true;
    return takeWideFrom(str8(), getFillSize(), uint32(codePage));
}

bool UTextEditorBuffer::toMultibyteString(int32 codePage) {
    if (!wide) return true;
    // The flag follows only after the base has converted the bytes; on failure they are still read
    // as UTF-16.
    if (!Buffer::toMultibyteString(codePage)) return false;
    wide = false;
    return true;
}

void UTextEditorBuffer::detectEncoding() {
    if (wide) return;
    const uint32 fill = getFillSize();
    const uint32 probe = fill < kEncodingProbeSize ? fill : kEncodingProbeSize;
    // Guards the three-byte comparison below. Content of three bytes or fewer stays 8-bit, even a
    // bare mark, while a mark followed by a zero byte (fill size 4) becomes an empty UTF-16 text.
    if (probe <= 3) return;
    const char8* bytes = str8();
    // A conversion that fails (bytes that are no UTF-8 after all) keeps the 8-bit text whole,
    // the mark included.
    if (std::memcmp(bytes, kByteOrderMark, 3) == 0)
        takeWideFrom(bytes + 3, fill - 3, kCodePageUtf8);
    else if (containsIgnoringCase(bytes, probe, kUtf8Declaration))
        takeWideFrom(bytes, fill, kCodePageUtf8);
}

void UTextEditorBuffer::showInView() {
    if (view) view->setText(terminatedText(), wide);
}

void UTextEditorBuffer::refreshView() {
    if (!view) return;
    // Detection may replace the content and the width for good, so it has to come before the view
    // is handed either.
    detectEncoding();
    showInView();
}

void UTextEditorBuffer::updateFromView() {
    if (!view) return;
    view->getText(*this);
    cursor = view->getCursor();
}

// Building the new content aside keeps the old text if a `put` fails. A null text leaves only the
// zero character, a fill size of 2.
bool UTextEditorBuffer::setText(const char16* text) {
    Buffer replaced;
    if (text && !replaced.put(text)) return false;
    if (!replaced.put(char16(0))) return false;
    replaced.setDelta(getDelta());
    take(replaced);
    wide = true;
    return true;
}

bool UTextEditorBuffer::appendText(const char16* text) {
    detectEncoding();
    if (!toWideString(kCodePageAnsi)) return false;
    // Only the zero character goes: a buffer restored from a text or converted by the buffer
    // base keeps its zero beyond the fill size, and its last character is text.
    uint32 fill = getFillSize() & ~1u;
    // With "ab" and its zero the fill size is 6, the last unit is 0 and 4 remains; adding "cd" and
    // a new zero gives 10. A restored "ab" has a fill size of 4 and ends in 'b', so nothing is
    // cut. Leaving the old zero in would hide the added text, because `countCharacters` stops
    // there.
    if (fill >= 2 && str16()[fill / 2 - 1] == 0) fill -= 2;
    const uint32 before = getFillSize();
    setFillSize(fill);
    if ((text && !put(text)) || !put(char16(0))) {
        setFillSize(before);
        return false;
    }
    return true;
}

bool UTextEditorBuffer::hasAlphanumeric() const {
    const int32 n = countCharacters();
    for (int32 i = 0; i < n; i++) {
        if (wide ? isCharAlphaNum(str16()[i]) : isCharAlphaNum(str8()[i])) return true;
    }
    return false;
}

bool UTextEditorBuffer::getPreview(String& out, int32 maxChars) const {
    // This tests bytes, not characters: a buffer holding just its zero character passes, finds no
    // characters and ends below with `out` emptied.
    if (getFillSize() == 0) return false;
    const int32 total = countCharacters();
    const int32 n = maxChars < 0 ? 0 : (maxChars < total ? maxChars : total);
    String preview;
    if (wide)
        preview.assign(n > 0 ? str16() : u"", n, false);
    else
        preview.assign(n > 0 ? str8() : "", n, false);
    int32 first = 0;
    int32 end = n;
    // The copy has the buffer's width, so index i names the same character in both. Trimming comes
    // after the cut, so the result can be shorter than `maxChars`: tab, 'a', 'b', blank, line
    // break with a limit of 5 gives first 1, end 3 and "ab".
    for (int32 i = 0; i < n; i++) {
        const char16 c = wide ? str16()[i] : char16(uint8(str8()[i]));
        if (c != '\n' && c != '\r' && c != '\t') continue;
        if (wide)
            preview.setChar16(uint32(i), u' ');
        else
            preview.setChar8(uint32(i), ' ');
    }
    // Blanks only: other kinds of space stay.
    auto isBlank = [&](int32 i) {
        return wide ? preview.getChar16(uint32(i)) == u' ' : preview.getChar8(uint32(i)) == ' ';
    };
    while (first < end && isBlank(first)) first++;
    while (end > first && isBlank(end - 1)) end--;
    if (first == end) {
        out.assign("");
        return false;
    }
    String trimmed;
    preview.extract(trimmed, uint32(first), end - first);
    out = trimmed;
    return true;
}

void UTextEditorBuffer::copyFrom(const UTextEditorBuffer& other) {
    if (&other == this) return;
    Buffer copied(other.getMemory(), other.getFillSize());
    // A shorter copy means the memory could not be had; the old content and width then stay.
    // Cursor and view are not taken over in either case.
    if (copied.getFillSize() != other.getFillSize()) return;
    copied.setDelta(getDelta());
    take(copied);
    wide = other.wide;
}

// Each '\r' is dropped and one is set before each '\n', so "a\nb" and "a\r\nb" both come out as
// "a\r\nb", and a lone '\r' disappears. An empty buffer still writes its zero character.
bool UTextEditorBuffer::writeText(FStream& stream, bool wideOutput) const {
    const int32 n = countCharacters();
    if (wide) {
        std::u16string text;
        text.reserve(size_t(n) + 1);
        for (int32 i = 0; i < n; i++) {
            const char16 c = str16()[i];
            if (c == '\r') continue;
            if (c == '\n') text.push_back(u'\r');
            text.push_back(c);
        }
        if (wideOutput) {
            text.push_back(0);
            return writeUtf16LittleEndian(stream, text);
        }
        // The zero character comes along with the conversion.
        const std::string utf8 = utf16ToUtf8(text.c_str(), int32(text.size()));
        const int64 bytes = int64(utf8.size()) + 1;
        return stream.writeRaw(utf8.c_str(), bytes) == bytes;
    }
    std::string text;
    text.reserve(size_t(n) + 1);
    for (int32 i = 0; i < n; i++) {
        const char8 c = str8()[i];
        if (c == '\r') continue;
        if (c == '\n') text.push_back('\r');
        text.push_back(c);
    }
    if (!wideOutput) {
        // The extra byte is the zero that `c_str()` guarantees behind the text.
        const int64 bytes = int64(text.size()) + 1;
        return stream.writeRaw(text.c_str(), bytes) == bytes;
    }
    std::u16string units;
    units.reserve(text.size() + 1);
    // The cast to `uint8` keeps bytes from 0x80 up from turning negative where `char` is signed.
    for (char c : text) units.push_back(windows1252ToUnicode(uint8(c)));
    units.push_back(0);
    return writeUtf16LittleEndian(stream, units);
}

bool UTextEditorBuffer::save(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream) return false;
    // `load` skips the same number of words, so the count is part of the stored form.
    for (int32 i = 0; i < kReservedWords; i++) {
        if (!stream->writeInt32(0)) return false;
    }
    FAttributes attributes;
    if (!storeAttributes(attributes)) return false;
    return attributes.save(archive) && archive.checkStream() == 0;
}

bool UTextEditorBuffer::load(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream) return false;
    if (archive.getVersion() >= 1) {
        int32 reserved = 0;
        for (int32 i = 0; i < kReservedWords; i++) {
            if (!stream->readInt32(reserved)) return false;
        }
        // The list is read whole before anything of the buffer changes.
        FAttributes attributes;
        if (!attributes.load(archive)) return false;
        return restoreAttributes(attributes) && archive.checkStream() == 0;
    }
    // The first form: the buffer record (its sizes checked against the stream before anything is
    // allocated), the cursor and two words.
    Buffer bytes;
    int32 storedCursor = 0;
    int32 skipped = 0;
    // The reads stop at the first failure and their order is the stored layout; both trailing
    // words land in `skipped`.
    if (!readBuffer(*stream, bytes) || !stream->readInt32(storedCursor) || !stream->readInt32(skipped) ||
        !stream->readInt32(skipped))
        return false;
    if (!takeWideFrom(bytes.str8(), bytes.getFillSize(), kCodePageAnsi)) return false;
    // Set only after the text was taken, so failed content does not leave a new cursor behind.
    cursor = storedCursor;
    showInView();
    return archive.checkStream() == 0;
}

bool UTextEditorBuffer::storeAttributes(FAttributes& attributes) {
    // The view may hold edits the buffer has not seen, so storing also changes the buffer itself.
    if (view) view->getText(*this);
    attributes.setInt("Cursor", cursor);
    // A copy: a list kept after the buffer changed must not read the buffer's old memory.
    String text;
    getText(text);
    attributes.setString("Text", text, true);
    return true;
}

bool UTextEditorBuffer::restoreAttributes(FAttributes& attributes) {
    const void* data = attributes.getBinaryData("Data");
    const uint32 dataSize = attributes.getBinarySize("Data");
    FStringIDAttribute* text = attributes.find("Text");
    // With neither entry present the content stays as it is, and only the cursor is looked up.
    if (data && dataSize > 0) {
        if (!takeWideFrom(static_cast<const char8*>(data), dataSize, kCodePageAnsi)) return false;
    } else if (text && text->hasText()) {
        // Within this block `view` is the attribute's string and hides the member that points to
        // the editor view.
        ConstString view = text->textView();
        const bool textIsWide = view.isWide();
        const uint32 characters = uint32(view.length());
        Buffer taken;
        const bool copied = textIsWide ? taken.put(view.text16()) && taken.put(char16(0))
                                       : taken.put(view.text8()) && taken.put(char8(0));
        if (!copied) return false;
        // The zero character stays in memory beyond the fill size.
        taken.setFillSize(characters * (textIsWide ? 2 : 1));
        taken.setDelta(getDelta());
        take(taken);
        wide = textIsWide;
    }
    attributes.getInt("Cursor", cursor);
    showInView();
    return true;
}
