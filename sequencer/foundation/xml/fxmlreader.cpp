/*
 * Reads XML with a tokenizer of its own and reports elements, texts and comments through
 * overridable methods. Bytes flow from the stream through `refill`, `next` and `peek` into
 * `nextToken`, whose tokens `parse` hands to one reading method each. The `elements` stack holds
 * the names of the open elements; it decides which end tag closes a text and when a nested `parse`
 * returns. The first error is kept in `error` and ends the loop, and `line` counts breaks from 0.
 * A byte of value 0 stands for the end of the input throughout.
 */
#include "sequencer/foundation/xml/fxmlreader.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/codepage.h"
#include "sequencer/base/strings/wideliteralcache.h"
#include "sequencer/foundation/containers/cmstring.h"
#include "sequencer/foundation/streams/fstream.h"
#include "sequencer/foundation/xml/fxmlentities.h"

#include <cstring>
#include <strings.h>

CMOBJECT_REGISTER(FXmlAttribute, CmObject, 0)

namespace {

// The longest reference body (between ampersand and semicolon) that decoding looks at.
constexpr int32 kMaxReferenceBody = 9;
// Room for an attribute name with blanks before its equals sign.
constexpr int32 kTagTokenSize = 128;

bool isXmlBlank(char8 c) {
    return c == ' ' || c == '\t';
}

bool isLineBreak(char8 c) {
    return c == '\r' || c == '\n';
}

bool isWhite(char8 c) {
    return isXmlBlank(c) || isLineBreak(c);
}

bool isLetter(char8 c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

} // namespace

FXmlReader::FXmlReader(FStream* stream, bool large)
    : stream(stream), chunk(large ? 2048 : 1), spareAttributes(0, 10) {
    if (stream) stream->addRef();
    // The buffer grows in steps of 4096 bytes, so both sizes give a chunk of 4096.
    chunk.setSize(static_cast<uint32>(kTokenSize));
    elements.setOwnership(CmContainer::kOwning);
    spareAttributes.setOwnership(CmContainer::kOwning);
}

FXmlReader::~FXmlReader() {
    if (stream) stream->release();
}

// The default accepts the end tag; an override that answers false ends the parse with
// kHandlerRefused.
bool FXmlReader::endElement(const char8*, void*) {
    return true;
}

void FXmlReader::characterData(const char8*, int64, void*) {}

void FXmlReader::comment(const char8*, void*, bool) {}

// Bytes read ahead belong to the old stream and are dropped; call `giveBackReadAhead` first if
// that stream is to be read further. The line count and the open elements stay as they are.
void FXmlReader::setStream(FStream* newStream) {
    if (newStream) newStream->addRef();
    if (stream) stream->release();
    stream = newStream;
    position = fill = 0;
    hasPushback = false;
    unreadBytes.clear();
}

// Counts the bytes taken from the stream but not yet consumed: with 4096 bytes in the chunk, 1000
// of them used and one put back, the answer is 3096 + 1 = 3097.
int64 FXmlReader::countReadAhead() const {
    return static_cast<int64>(fill - position) + (hasPushback ? 1 : 0) +
           static_cast<int64>(unreadBytes.size());
}

// Moves the stream back to the first byte the parser has not consumed, so that other code can read
// on from there. The buffers are emptied even when the seek fails.
bool FXmlReader::giveBackReadAhead() {
    if (!stream) return true;
    const int64 unused = countReadAhead();
    position = fill = 0;
    hasPushback = false;
    unreadBytes.clear();
    const int64 at = stream->tell();
    return at >= unused && stream->seek(at - unused, FStreamer::kSeekSet) >= 0;
}

// Byte source

bool FXmlReader::refill() {
    // Overwrites the chunk, so it may run only when every byte in it has been used.
    position = fill = 0;
    uint32 n = 0;
    char8* memory = chunk.str8();
    if (!memory) return false;
    // The byte that `peek` took came from the stream before those read now, so it goes first.
    if (hasPushback) {
        memory[n++] = pushback;
        hasPushback = false;
    }
    if (stream) {
        const int64 got = stream->readRaw(memory + n, static_cast<int64>(chunk.getSize() - n));
        if (got > 0) n += static_cast<uint32>(got);
    }
    fill = n;
    return fill > 0;
}

char8 FXmlReader::next() {
    char8 c = 0;
    // Bytes put back come before the chunk because they were read earlier. `unreadBytes` is a
    // stack: the byte pushed last is returned first.
    if (!unreadBytes.empty()) {
        c = unreadBytes.back();
        unreadBytes.pop_back();
    } else if (position < fill || refill()) {
        c = chunk.str8()[position++];
    }
    lastByte = c;
    return c;
}

char8 FXmlReader::peek() {
    if (!unreadBytes.empty()) return unreadBytes.back();
    if (position < fill) return chunk.str8()[position];
    if (hasPushback) return pushback;
    char8 c = 0;
    // With the chunk used up, a single byte is read and kept aside instead of refilling, so that
    // looking ahead takes no more than one byte from the stream.
    if (stream && stream->readRaw(&c, 1) == 1) {
        pushback = c;
        hasPushback = true;
        return c;
    }
    return 0;
}

// Undoes the latest `next` only; a `peek` in between does no harm, since it leaves `lastByte`
// alone.
void FXmlReader::back() {
    unreadBytes.push_back(lastByte);
}

// Pushes from the last byte to the first, because `next` takes from the end: after unreading "ab"
// the next byte is 'a'.
void FXmlReader::unread(const char8* bytes, int32 count) {
    for (int32 i = count - 1; i >= 0; i--) unreadBytes.push_back(bytes[i]);
}

// Tokenizer

int32 FXmlReader::nextToken(char8* buffer, int32 capacity, bool inTag, int32& length) {
    // `capacity` leaves out the terminator, so `buffer` must have room for capacity + 1 bytes.
    // `inTag` selects the rules between a tag's name and its closing bracket.
    length = 0;
    buffer[0] = 0;
    char8 c = next();
    // With kKeepBlanks the blanks between attributes must be passed over here, or they would
    // become the start of an attribute name.
    if (inTag && (flags & kKeepBlanks))
        while (isXmlBlank(c)) c = next();
    if (c == 0) return kEnd;
    if (isLineBreak(c)) {
        const char8 p = peek();
        // A carriage return and line feed pair is one break, while two equal characters are two
        // breaks, so an empty line is still counted.
        if (isLineBreak(p) && p != c) next();
        line++;
        return kLineBreak;
    }
    // With kKeepBlanks set, blanks outside a tag fall through and begin a text token instead.
    if (isXmlBlank(c) && !(flags & kKeepBlanks)) {
        while (isXmlBlank(peek())) next();
        return kBlanks;
    }
    if (inTag) {
        if (c == '/' || c == '?') {
            if (peek() != '>') return kBadToken;
            next();
            return c == '/' ? kEmptyEnd : kDeclarationEnd;
        }
        if (c == '>') return kTagClose;
        return readAttributeToken(c, buffer, capacity, length);
    }
    if (c != '<') return readTextToken(c, buffer, capacity, length);

    const char8 p = peek();
    if (p == '/') {
        next();
        return readEndTagToken(buffer, capacity, length);
    }
    if (p == '!') {
        next();
        const char8 kind = next();
        int32 more = 0;
        int32 result = kBadToken;
        // `more` is what remains of each start after the byte in `kind`: one hyphen for a comment,
        // the six bytes "CDATA[" or the six bytes "OCTYPE".
        if (kind == '-') {
            more = 1;
            result = kCommentStart;
        } else if (kind == '[') {
            more = 6;
            result = kCDataStart;
        } else if (kind == 'D' || kind == 'd') {
            more = 6;
            result = kDoctype;
        } else {
            return kind == 0 ? kEnd : kBadToken;
        }
        // Fixed-length starts: what follows is read by the skipping or comment code.
        for (int32 i = 0; i < more; i++) next();
        return result;
    }
    const bool declaration = p == '?';
    if (declaration) next();
    int32 n = 0;
    for (;;) {
        const char8 d = next();
        if (d == 0) return kEnd;
        const bool ends = declaration ? (isWhite(d) || d == '?') : (isWhite(d) || d == '/' || d == '>');
        // The byte that ends the name goes back, because the in-tag rules still need it: a closing
        // bracket ends the tag and a line break has to be counted.
        if (ends) {
            back();
            break;
        }
        if (n >= capacity) return kBadToken;
        buffer[n++] = d;
    }
    if (n == 0) return kBadToken;
    buffer[n] = 0;
    length = n;
    return declaration ? kDeclaration : kTagOpen;
}

int32 FXmlReader::readEndTagToken(char8* buffer, int32 capacity, int32& length) {
    int32 n = 0;
    for (;;) {
        const char8 d = next();
        if (d == 0) return kEnd;
        if (d == '>') break;
        if (isWhite(d) || n >= capacity) return kBadToken;
        buffer[n++] = d;
    }
    buffer[n] = 0;
    length = n;
    return kEndTag;
}

// The name goes to `buffer`, the value to the member `attributeValue`. The next attribute
// overwrites that member, so the caller must copy the value before asking for another token.
int32 FXmlReader::readAttributeToken(char8 first, char8* buffer, int32 capacity, int32& length) {
    int32 n = 0;
    char8 c = first;
    while (c != '=') {
        if (c == 0) return kEnd;
        if (isLineBreak(c) || c == '>' || c == '/' || c == '<' || c == '"' || c == '\'') return kBadToken;
        if (n >= capacity) return kBadToken;
        buffer[n++] = c;
        c = next();
    }
    while (n > 0 && isXmlBlank(buffer[n - 1])) n--;
    // The name limit is checked after trimming, so blanks before the equals sign do not count
    // towards it; `capacity` bounds the two together.
    if (n == 0 || n > kMaxAttributeName) return kBadToken;
    buffer[n] = 0;

    c = next();
    while (isXmlBlank(c)) c = next();
    if (c == 0) return kEnd;
    if (c != '"' && c != '\'') return kBadToken;
    const char8 quote = c;
    int32 v = 0;
    for (;;) {
        c = next();
        if (c == 0) return kEnd;
        // With kBackslashEscapes a backslash before the enclosing quote yields the quote itself,
        // so a\"b in double quotes becomes a"b. A backslash before any other byte stays in the
        // value.
        if (c == '\\' && (flags & kBackslashEscapes) && peek() == quote)
            c = next();
        else if (c == quote)
            break;
        if (v >= kMaxAttributeValue) return kBadToken;
        attributeValue[v++] = c;
    }
    attributeValue[v] = 0;
    length = n;
    return kAttribute;
}

int32 FXmlReader::readTextToken(char8 first, char8* buffer, int32 capacity, int32& length) {
    // With no element open, any less-than sign ends the text. Inside an element called note, only
    // a less-than sign followed by /note does; other markup met here stays in the text as written.
    const char8* inner = elements.isEmpty() ? nullptr : getCurrentElement().text8();
    int32 n = 0;
    char8 c = first;
    for (;;) {
        if (c == 0) return kEnd;
        if (c == '<') {
            if (!inner) {
                back();
                break;
            }
            // Only the innermost element's own end tag ends the text: look ahead for it.
            std::string seen;
            char8 d = next();
            seen.push_back(d);
            bool matched = d == '/';
            for (int32 k = 0; matched && inner[k]; k++) {
                d = next();
                seen.push_back(d);
                matched = d == inner[k];
            }
            // Everything looked at goes back, matched or not. On a match the less-than sign is
            // pushed last and therefore read first, so `nextToken` sees the whole end tag;
            // otherwise that sign is stored as text and the bytes after it are read again.
            unread(seen.data(), static_cast<int32>(seen.size()));
            if (matched) {
                unread("<", 1);
                break;
            }
        }
        buffer[n++] = c;
        // Lines of text count like lines between tags, so errors after a text name their line.
        countLineBreak(c);
        // Stops before fetching another byte, so nothing is lost when the buffer is full;
        // `readText` picks up the rest.
        if (n >= capacity) break;
        c = next();
    }
    buffer[n] = 0;
    length = n;
    return kText;
}

// Parsing

bool FXmlReader::parse(void* context) {
    // Only the error is cleared; the line count and the open elements carry over from earlier
    // calls.
    error = kNoError;
    const int32 startDepth = elements.count();
    char8 token[kTokenSize + 1];
    while (error == kNoError && !stop) {
        int32 length = 0;
        switch (nextToken(token, kTokenSize, false, length)) {
        case kEnd:
            return error == kNoError;
        case kTagOpen:
            readStartTag(token, context);
            break;
        case kEndTag:
            readEndTag(token, context);
            if (error != kNoError) break;
            if ((elements.isEmpty() && (flags & kStopAtRootEnd)) || elements.count() < startDepth)
                return error == kNoError;
            break;
        case kText:
            readText(token, length, context);
            break;
        case kLineBreak:
        case kBlanks:
            break;
        case kDeclaration:
            readDeclaration();
            break;
        case kCommentStart:
            readComment(context);
            break;
        case kCDataStart:
            skipCData();
            break;
        case kDoctype:
            skipDoctype();
            break;
        default:
            error = kMalformed;
            break;
        }
    }
    return error == kNoError;
}

// Meant for use inside `startElement` of a non-empty element: the nested `parse` consumes
// everything up to its end tag. While `skipping` is set, texts and end tags are not reported. The
// old value is restored so that skips can nest.
bool FXmlReader::skipElement() {
    const bool wasSkipping = skipping;
    skipping = true;
    const bool result = parse(nullptr);
    skipping = wasSkipping;
    return result;
}

// The attribute objects are reused for later tags, so a handler must copy what it wants to keep
// after `startElement` returns. They go back to the spare list only after that call, which keeps a
// nested `parse` from overwriting them.
void FXmlReader::readStartTag(const char8* name, void* context) {
    CmArray attributes(0, 10);
    char8 token[kTagTokenSize];
    bool empty = false;
    for (;;) {
        int32 length = 0;
        const int32 kind = nextToken(token, kTagTokenSize - 1, true, length);
        if (kind == kAttribute) {
            bool high = false;
            decodeEntities(attributeValue, &high, (flags & kMacRomanEntities) != 0);
            FXmlAttribute* attribute = nullptr;
            const int32 spare = spareAttributes.count();
            if (spare > 0) {
                attribute = static_cast<FXmlAttribute*>(spareAttributes.at(spare - 1));
                // Ownership is switched off around the removal so that the array hands the object
                // over instead of releasing it.
                spareAttributes.setOwnership(CmContainer::kNotOwning);
                spareAttributes.removeAtIndex(spare - 1);
                spareAttributes.setOwnership(CmContainer::kOwning);
            } else {
                attribute = new FXmlAttribute;
            }
            attribute->name.assign(token);
            attribute->value.assign(attributeValue);
            // Decoded references are bytes of the narrow code page, so the value is widened with
            // the ANSI page. `high` is set only by a decoded reference, not by a high byte that
            // stood in the value as it was.
            if (high && (flags & kWideDecodedValues)) attribute->value.toWideString(kCodePageAnsi);
            attributes.add(attribute);
            continue;
        }
        if (kind == kLineBreak || kind == kBlanks) continue;
        if (kind == kEmptyEnd) empty = true;
        if (kind != kEmptyEnd && kind != kTagClose) error = kMalformed;
        break;
    }
    // The name is pushed before the handler runs, so `getCurrentElement` and a nested `parse` see
    // this element as open. An empty element is never pushed and gets no `endElement`; the handler
    // learns of it through `empty`.
    if (error == kNoError && !empty) {
        if (elements.count() >= kMaxDepth)
            error = kMalformed;
        else
            elements.push(new CmString(name));
    }
    // The second test of `error` keeps an error set by a nested `parse` during the call from being
    // replaced by kHandlerRefused.
    if (error == kNoError && !startElement(name, &attributes, empty, context) && error == kNoError)
        error = kHandlerRefused;
    // The attribute objects go back for the next tag.
    for (int32 i = 0; i < attributes.count(); i++) spareAttributes.add(attributes.at(i));
}

void FXmlReader::readEndTag(const char8* name, void* context) {
    if (elements.isEmpty()) {
        error = kMalformed;
        return;
    }
    // The element leaves the stack before `endElement` is called, so the handler sees the parent
    // as current. `top` is released last because `openName` points into its string.
    auto* top = static_cast<CmString*>(elements.pop());
    const String& open = top->getString();
    const char8* openName = open.text8();
    if (std::strncmp(name, openName, std::strlen(openName)) != 0)
        error = kMalformed;
    else if (!skipping && !endElement(openName, context) && error == kNoError)
        error = kHandlerRefused;
    top->release();
}

// Delivers one text in pieces: the token first, then full pieces as they fill, then the remainder.
// A final call with length 0 tells the handler that the text is complete. The pieces have no
// terminator.
void FXmlReader::readText(const char8* text, int32 length, void* context) {
    if (!skipping) characterData(text, length, context);
    char8 piece[kTokenSize];
    int32 n = 0;
    for (;;) {
        const char8 c = nextBeforeEnd();
        if (c == 0) break;
        if (c == '<') {
            const char8 p = peek();
            // In the rest of a text, a less-than sign counts as markup only before one of these
            // bytes, so "a < b" stays text.
            if (p == '!' || p == '/' || p == '?' || p == '_' || isLetter(p)) {
                back();
                break;
            }
        }
        piece[n++] = c;
        countLineBreak(c);
        if (n == kTokenSize) {
            if (!skipping) characterData(piece, n, context);
            n = 0;
        }
    }
    if (!skipping) {
        if (n > 0) characterData(piece, n, context);
        characterData(piece, 0, context);
    }
}

// For places where the input must not end yet: the end sets kUnexpectedEnd, which also ends the
// loop in `parse`.
char8 FXmlReader::nextBeforeEnd() {
    const char8 c = next();
    if (c == 0) error = kUnexpectedEnd;
    return c;
}

void FXmlReader::countLineBreak(char8 c) {
    // In a carriage return and line feed pair only the line feed is counted; a carriage return
    // alone counts by itself.
    if (c == '\n' || (c == '\r' && peek() != '\n')) line++;
}

// Comments may nest: an inner start raises `nesting`, and each end lowers it until the outermost
// one closes. The inner marks are left out of the text, so start, " a ", start, " b ", end, " c ",
// end delivers " a  b  c ".
void FXmlReader::readComment(void* context) {
    const bool deliver = (flags & kDeliverComments) != 0;
    constexpr int32 kPieceSize = kTokenSize - 2;
    char8 piece[kPieceSize + 1];
    int32 n = 0;
    int32 nesting = 0;
    auto flush = [&](bool complete) {
        // An empty piece is not delivered, so an empty comment makes no call. `complete` is false
        // for a piece sent only because the buffer was full.
        if (deliver && n > 0) {
            piece[n] = 0;
            comment(piece, context, complete);
        }
        n = 0;
    };
    auto add = [&](char8 c) {
        piece[n++] = c;
        if (n == kPieceSize) flush(false);
    };
    for (;;) {
        const char8 c = nextBeforeEnd();
        if (c == 0) return;
        if (c == '-' && peek() == '-') {
            next();
            if (peek() == '>') {
                next();
                if (nesting == 0) {
                    flush(true);
                    return;
                }
                nesting--;
                continue;
            }
            // The second hyphen may begin the end.
            back();
            add(c);
            continue;
        }
        if (c == '<' && peek() == '!') {
            next();
            // What turned out not to be a comment start is put into the text as it was read; the
            // byte that was only peeked at is read by the next round.
            if (peek() != '-') {
                add('<');
                add('!');
                continue;
            }
            next();
            if (peek() != '-') {
                add('<');
                add('!');
                add('-');
                continue;
            }
            next();
            // With kFlatComments an inner start closes the piece collected so far as a complete
            // comment, and the first end then closes the whole.
            if (deliver && (flags & kFlatComments))
                flush(true);
            else
                nesting++;
            continue;
        }
        countLineBreak(c);
        add(c);
    }
}

// Reads up to the question mark and closing bracket without looking at the declaration's name.
// Only an encoding of UTF-8 changes `codePage`; any other value leaves it as it was.
void FXmlReader::readDeclaration() {
    char8 token[kTagTokenSize];
    for (;;) {
        int32 length = 0;
        const int32 kind = nextToken(token, kTagTokenSize - 1, true, length);
        if (kind == kAttribute) {
            // Any case: "UTF-8" is as common as "utf-8".
            if (std::strcmp(token, "encoding") == 0 && strcasecmp(attributeValue, "utf-8") == 0)
                codePage = kCodePageUtf8;
            continue;
        }
        if (kind == kBlanks) continue;
        if (kind != kDeclarationEnd) error = kMalformed;
        return;
    }
}

// The content is dropped, not passed to `characterData`. Counting the run of brackets lets "]]]"
// before the closing bracket end the section too, as 3 is at least 2.
void FXmlReader::skipCData() {
    int32 brackets = 0;
    for (;;) {
        const char8 c = nextBeforeEnd();
        if (c == 0) return;
        countLineBreak(c);
        if (c == ']') {
            brackets++;
            continue;
        }
        if (c == '>' && brackets >= 2) return;
        brackets = 0;
    }
}

// A closing bracket ends the declaration only outside double quotes and outside the square
// brackets of the internal subset, whose own declarations contain such brackets.
void FXmlReader::skipDoctype() {
    bool quoted = false;
    int32 subset = 0;
    for (;;) {
        const char8 c = nextBeforeEnd();
        if (c == 0) return;
        countLineBreak(c);
        if (c == '"')
            quoted = !quoted;
        else if (quoted)
            continue;
        else if (c == '[')
            subset++;
        else if (c == ']' && subset > 0)
            subset--;
        else if (c == '>' && subset == 0)
            return;
    }
}

// Texts and helpers

const char16* FXmlReader::getErrorText() const {
    // Indexed by the error code, so the order must follow the error constants. A code out of range
    // gives the empty text.
    static const char8* const texts[] = {
        "",
        "Xml data malformed!",
        "Unexpected tag or invalid attributes!",
        "Unexpected end of file!",
        "Not enough actual attributes in tag!",
        "Unexpected Tag!",
    };
    const int32 index = (error >= 0 && error <= kUnexpectedTag) ? error : 0;
    return WideLiteralCache::instance()->wideString(texts[index]);
}

void FXmlReader::formatLine(String& text) const {
    text.printf("Line %d", line + 1);
}

String& FXmlReader::getCurrentElement() {
    if (elements.isEmpty()) {
        // Emptied on each call, because the caller gets a reference it could have written through.
        noElement.assign("");
        return noElement;
    }
    return static_cast<CmString*>(elements.top())->getString();
}

// Works in place, which is possible because a reference is always longer than the one byte it
// becomes. Unknown references stay as written, and a decoded byte is not scanned again: "&amp;lt;"
// becomes "&lt;". `highOut` is only ever set to true, so the caller must clear it first.
bool FXmlReader::decodeEntities(char8* text, bool* highOut, bool macRoman) {
    if (!text) return true;
    char8* out = text;
    for (const char8* p = text; *p;) {
        if (*p == '&') {
            int32 n = 1;
            while (n <= kMaxReferenceBody && p[n] && p[n] != ';' && p[n] != '&') n++;
            uint8 byte = 0;
            if (p[n] == ';' && decodeXmlReference(p + 1, n - 1, macRoman, byte)) {
                *out++ = static_cast<char8>(byte);
                if (byte >= 0x80 && highOut) *highOut = true;
                p += n + 1;
                continue;
            }
        }
        *out++ = *p++;
    }
    *out = 0;
    return true;
}

// `flags` is the parameter here, not the reader's own setting: 0x01 turns line breaks into spaces,
// 0x02 decodes references. Blanks at the start of each line are dropped, so "  a", a carriage
// return and line feed pair and "   b" with 0x01 give "a b" and the answer 3. The result is never
// longer than `length` and has no terminator.
int32 FXmlReader::normalizeText(int32 flags, char8* out, const char8* text, int32 length) {
    if (!out || !text) return 0;
    int32 n = 0;
    bool lineStart = true;
    for (int32 i = 0; i < length;) {
        const char8 c = text[i];
        if (isLineBreak(c)) {
            i++;
            if (i < length && isLineBreak(text[i])) i++;
            out[n++] = (flags & 0x01) ? ' ' : '\n';
            lineStart = true;
            continue;
        }
        if (lineStart && isXmlBlank(c)) {
            i++;
            continue;
        }
        // Cleared before decoding, so a tab or space written as a reference at the start of a line
        // is kept.
        lineStart = false;
        if (c == '&' && (flags & 0x02)) {
            int32 j = i + 1;
            while (j < length && j - i - 1 < kMaxReferenceBody && text[j] != ';' && !isWhite(text[j])) j++;
            uint8 byte = 0;
            if (j < length && text[j] == ';' && decodeXmlReference(text + i + 1, j - i - 1, false, byte)) {
                out[n++] = static_cast<char8>(byte);
                i = j + 1;
                continue;
            }
        }
        out[n++] = c;
        i++;
    }
    return n;
}
