/*
 * Turns the bytes of a string table into addLanguage and addString calls on a handler.
 * StringTableReader::read lets isUtf8Form choose between two parsers: StringTableXmlHandler, a
 * state machine driven by the XML parser's callbacks, and StringTableLexer, a recursive scanner
 * that walks the bytes itself. Both keep the current key and language code between tags and hand a
 * text on as soon as it is complete, so the handler already holds entries when a later part of the
 * table fails. A kResultFailed from addString ends the read in both. checkStringTableFormats runs
 * the same reader with FormatCheckHandler as the receiver and relies on that refusal to stop at
 * the first mismatch.
 */
#include "sequencer/ui/localization/stringtablereader.h"

#include "sequencer/base/objects/alerthook.h"
#include "sequencer/base/strings/codepage.h"
#include "sequencer/foundation/containers/cmstring.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/foundation/xml/fxmlparser2.h"
#include "sequencer/foundation/xml/xmlhandler.h"
#include "sequencer/ui/localization/istringtablehandler.h"

#include <cstring>
#include <memory>
#include <string>

namespace {

// Element and attribute names of both forms (case matters).
constexpr const char8* kTranslationElement = "Translation";
constexpr const char8* kLanguageTableElement = "LanguageTable";
constexpr const char8* kLanguageElement = "language";
constexpr const char8* kLanguageKeyAttribute = "key";
constexpr const char8* kStringTableElement = "StringTable";
constexpr const char8* kStringElement = "String";
constexpr const char8* kStringKeyAttribute = "Key";
// The declaration that marks the UTF-8 form, looked for in any letter case.
constexpr const char8* kUtf8Declaration = "encoding=\"utf-8\"";
// The declaration must end within this many bytes, and before the first zero byte, to be found.
constexpr uint32 kDeclarationWindow = 127;
// Bytes of the error position's surroundings in a legacy error text.
constexpr uint32 kContextMinimum = 30;
// Checked before a further line is added, not after: the line that crosses the limit is still
// shown whole.
constexpr uint32 kContextMaximum = 300;
constexpr uint32 kContextAfter = 200;

bool sameName(const char8* a, const char8* b) {
    return a && b && std::strcmp(a, b) == 0;
}

// The Japanese element keeps the bytes of its texts (a Shift-JIS second byte may be 0x5C).
bool isJapaneseCode(const std::string& code) {
    // Exactly two characters in any mix of case, so "JP" and "jP" match and "jpn" does not.
    return code.size() == 2 && (code[0] == 'j' || code[0] == 'J') && (code[1] == 'p' || code[1] == 'P');
}

// Backslash-n and backslash-t become a line feed and a tab; every other backslash stays.
void replaceEscapes(std::u16string& text) {
    // Works in place: out never runs ahead of i, so a unit is read before its place is
    // overwritten. Backslash, backslash, n becomes a backslash and a line feed, because the first
    // backslash is followed by neither n nor t. The legacy scanner reads the same three characters
    // as a backslash and the letter n (see takeEscaped).
    size_t out = 0;
    for (size_t i = 0; i < text.size(); i++) {
        char16 c = text[i];
        if (c == u'\\' && i + 1 < text.size() && (text[i + 1] == u'n' || text[i + 1] == u't')) {
            c = text[i + 1] == u'n' ? u'\n' : u'\t';
            i++;
        }
        text[out++] = c;
    }
    text.resize(out);
}

// Converts in two passes: the first call, without a buffer, gives the number of units, and the
// second must write exactly that many. Empty input succeeds with an empty result; on failure out
// is left empty, so no half-converted text can be handed on.
bool toWide(uint32 codePage, const std::string& in, std::u16string& out) {
    out.clear();
    if (in.empty()) return true;
    const int32 n = static_cast<int32>(in.size());
    const int32 units = convertToWide(codePage, in.data(), n, nullptr, 0);
    if (units <= 0) return false;
    out.resize(static_cast<size_t>(units));
    if (convertToWide(codePage, in.data(), n, out.data(), units) != units) {
        out.clear();
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// The UTF-8 form, through the XML parser.

class StringTableXmlHandler : public XmlHandler {
public:
    // The state stays kInString from a String's start tag to its end tag. The translations inside
    // have no state of their own, which is how several of them share one key.
    enum State { kOutside = 0, kInLanguageTable = 1, kInLanguage = 2, kInStringTable = 3, kInString = 4 };

    StringTableXmlHandler(IStringTableHandler* handler, bool readLanguageNames)
        : handler(handler), readLanguageNames(readLanguageNames) {}

    // The order of the tests matters: inside a String an element is a translation whatever its
    // name, so that case comes before the table names. Names that match nothing, Translation among
    // them, pass without effect.
    void startElement(IXmlParser* parser, const char8* name, const char8** attributes) override {
        if (state == kInString) {
            // Drops the white space collected since the previous translation; without this it
            // would become the beginning of the next text.
            characters.clear();
            return;
        }
        if (sameName(name, kLanguageTableElement)) {
            state = kInLanguageTable;
        } else if (sameName(name, kLanguageElement)) {
            // Taken before the state is overwritten. A language element outside a LanguageTable
            // thus finds no key and stops the read, as one without the attribute does.
            const bool inTable = state == kInLanguageTable;
            state = kInLanguage;
            const char8* key = inTable ? attributeOf(attributes, kLanguageKeyAttribute) : nullptr;
            if (!key) {
                parser->stop();
                return;
            }
            code = key;
        } else if (sameName(name, kStringTableElement)) {
            state = kInStringTable;
        } else if (sameName(name, kStringElement)) {
            // A String outside a StringTable also ends up with a null value here and is refused
            // like one without a key.
            const char8* value =
                state == kInStringTable ? attributeOf(attributes, kStringKeyAttribute) : nullptr;
            // A String without its key is refused: its texts would go under another key.
            if (!value || !utf8ToUtf16(value, key)) {
                parser->stop();
                return;
            }
            replaceEscapes(key);
            state = kInString;
        }
    }

    // Appends, so a text delivered in several calls ends up whole. White space between tables and
    // between language elements is not collected, because the state there is neither of the two
    // tested.
    void characterData(IXmlParser*, const char8* text, int32 length) override {
        if ((state == kInLanguage || state == kInString) && text && length > 0)
            characters.append(text, length);
    }

    // Completes an element. String is handled first, since it closes the key and has no text of
    // its own; for other names the collected bytes are converted, and the state decides whether
    // they are a language name or a translation. For <de>Abbrechen</de> inside Key="Cancel" the
    // handler gets addString("Cancel", "de", "Abbrechen").
    void endElement(IXmlParser* parser, const char8* name) override {
        if (sameName(name, kStringElement)) {
            state = kInStringTable;
            characters.clear();
            wide.clear();
            key.clear();
            return;
        }
        wide.clear();
        // The conversion gets the length and is skipped for no bytes, leaving wide empty; the
        // cases below treat an empty text as nothing to hand on, not as an error.
        if (!characters.empty() &&
            !utf8ToUtf16(characters.c_str(), wide, static_cast<int32>(characters.size()))) {
            parser->stop();
            return;
        }
        switch (state) {
        case kInLanguageTable:
        case kInStringTable:
            state = kOutside;
            break;
        case kInLanguage:
            // An unknown element inside a language element leaves the state alone at its start, so
            // its end tag arrives here under another name and stops the read.
            if (!sameName(name, kLanguageElement)) {
                parser->stop();
                return;
            }
            if (readLanguageNames && handler && !code.empty() && !wide.empty())
                handler->addLanguage(code.c_str(), wide.c_str());
            state = kInLanguageTable;
            break;
        case kInString:
            // The language code is the name of the element that ends, so nothing has to be
            // remembered from its start tag. The state is left at kInString for the next
            // translation of the same key.
            if (handler && !key.empty() && !wide.empty()) {
                replaceEscapes(wide);
                if (handler->addString(key.c_str(), name, wide.c_str()) == kResultFailed) {
                    parser->stop();
                    return;
                }
            }
            break;
        default:
            break;
        }
        characters.clear();
        wide.clear();
    }

private:
    // The array alternates names and values and ends with a null. The answer points into the
    // parser's array, so callers copy or convert it before they return.
    static const char8* attributeOf(const char8** attributes, const char8* wanted) {
        if (!attributes) return nullptr;
        for (int32 i = 0; attributes[i] && attributes[i + 1]; i += 2)
            if (sameName(attributes[i], wanted)) return attributes[i + 1];
        return nullptr;
    }

    IStringTableHandler* handler;
    bool readLanguageNames;
    // The UTF-8 bytes of the current text, emptied at tag boundaries inside a String.
    std::string characters;
    std::u16string wide;
    std::string code;
    // Already converted and with its escapes replaced; holds from a String's start tag to its end
    // tag.
    std::u16string key;
    State state = kOutside;
};

// ---------------------------------------------------------------------------------------------
// The legacy form: a scanner that works in place on the data.

class StringTableLexer {
public:
    StringTableLexer(IStringTableHandler* handler, bool readLanguageNames, const uint8* data, uint32 size)
        : begin(data), end(data + size), position(data), handler(handler),
          readLanguageNames(readLanguageNames), token(new char8[StringTableReader::kTokenBufferSize]) {}

    // The outermost level, read to the end of the data.
    bool scan() { return scanLevel(nullptr, 0); }

    // The message, the context before the error position, the marker and what follows it.
    void describeError(String& out) const {
        // The message may be null: some failures have none, and the text then begins with the
        // blank line and the context.
        out.assign(message ? message : "");
        out.append("\n\n");
        // Starts with the line of the error and goes back by whole lines: at least two if the data
        // has them, and more while the context is under kContextMinimum bytes. With the position 5
        // bytes into its line and earlier lines of 12 bytes each, the distance grows 5, 17, 29,
        // 41: two lines give 29, still under 30, so a third is added.
        const uint8* start = lineStart(position);
        int32 added = 0;
        while (start > begin && static_cast<uint32>(position - start) < kContextMaximum &&
               (added < 2 || static_cast<uint32>(position - start) < kContextMinimum)) {
            // The last byte of the line break before start. lineStart looks at the byte in front
            // of its argument, so from here it finds the start of the line which that break ends.
            const uint8* previous = start - 1;
            // A pair of line breaks counts as one.
            if (previous > begin && (*previous == '\n' || *previous == '\r') &&
                (previous[-1] == '\n' || previous[-1] == '\r') && previous[-1] != *previous)
                previous--;
            start = lineStart(previous);
            added++;
        }
        appendBytes(out, start, position);
        out.append(StringTableReader::kErrorMarker);
        const uint32 rest = static_cast<uint32>(end - position);
        appendBytes(out, position, position + (rest < kContextAfter ? rest : kContextAfter));
    }

    // Counts from 0 the line breaks passed by skipWhite.
    int32 getLine() const { return line; }

private:
    enum Outcome { kFailed, kDone };

    // One start tag as offsets into the token buffer. They hold until tokenFill is set back to 0,
    // which happens as soon as the contents of the element are scanned.
    struct Tag {
        uint32 name;
        int32 count;
        uint32 names[StringTableReader::kMaxAttributes];
        uint32 values[StringTableReader::kMaxAttributes];
        bool empty;
    };

    // The end of the data reads as 0, so a zero byte in the data and its real end look the same to
    // the callers. scanLevel uses this to treat both as the end.
    uint8 current() const { return position < end ? *position : 0; }
    // Compares with the bytes that remain, so no pointer past the end is formed, even right at the
    // end of the data.
    uint8 peek(uint32 ahead) const {
        return static_cast<uint32>(end - position) > ahead ? position[ahead] : 0;
    }
    bool at(const char8* text) const {
        const size_t n = std::strlen(text);
        return static_cast<size_t>(end - position) >= n && std::memcmp(position, text, n) == 0;
    }

    // Answers false so that a caller can report and leave in one statement. The text is not
    // copied, so it must outlive the lexer; the callers pass constants or null.
    bool fail(const char8* text) {
        message = text;
        return false;
    }
    Outcome failText(const char8* text) {
        message = text;
        return kFailed;
    }

    static bool isWhite(uint8 c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
    static bool isAlphaNum(uint8 c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    }
    // Looser than XML: a digit may start a name, and bytes from 128 up count as name characters
    // whatever their code page.
    static bool startsName(uint8 c) { return isAlphaNum(c) || c == '_' || c == ':' || c >= 128; }
    static bool continuesName(uint8 c) { return startsName(c) || c == '-' || c == '.'; }

    const uint8* lineStart(const uint8* from) const {
        while (from > begin && from[-1] != '\n' && from[-1] != '\r') from--;
        return from;
    }
    static void appendBytes(String& out, const uint8* from, const uint8* to) {
        if (to > from) out.append(reinterpret_cast<const char8*>(from), static_cast<int32>(to - from));
    }

    void skipWhite() {
        while (position < end && isWhite(*position)) {
            const uint8 c = *position++;
            if (c == '\n' || c == '\r') {
                line++;
                // A line feed and a carriage return next to each other, in either order, are one
                // break; two equal bytes are two. So CR LF CR LF counts 2 lines, and LF LF also 2.
                if (position < end && (*position == '\n' || *position == '\r') && *position != c) position++;
            }
        }
    }

    // Token buffer: texts are appended with their terminators; full means no room for one more
    // byte and the terminator.
    bool putToken(uint8 c) {
        // The last byte taken goes to index 32766, which leaves 32767 for the terminator. A text
        // is therefore at most 32,767 bytes long.
        if (tokenFill + 1 >= StringTableReader::kTokenBufferSize) return false;
        token[tokenFill++] = static_cast<char8>(c);
        return true;
    }
    // The terminator of a text: false when the buffer has no room left for it (an empty value
    // after names that filled the buffer).
    bool endToken() {
        if (tokenFill >= StringTableReader::kTokenBufferSize) return false;
        token[tokenFill++] = 0;
        return true;
    }
    const char8* tokenAt(uint32 offset) const { return token.get() + offset; }

    // A name into the token buffer at its fill; false with the error set.
    bool readName(uint32& offset) {
        offset = tokenFill;
        if (!startsName(current())) return fail(StringTableReader::kNameNotLegal);
        while (continuesName(current())) {
            if (!putToken(current())) return fail(StringTableReader::kNameTooLong);
            position++;
        }
        if (!endToken()) return fail(StringTableReader::kNameTooLong);
        return true;
    }

    // One escaped character of a value or text at the position: backslash before a double quote,
    // "<" or a backslash gives that character, backslash-n and -t a line feed and a tab.
    uint8 takeEscaped() {
        // The caller must have checked that position is before the end. A backslash before another
        // character is returned as it is, and that character is read by the next call.
        uint8 c = *position++;
        if (c == '\\' && position < end) {
            const uint8 next = *position;
            if (next == '"' || next == '<' || next == '\\') {
                position++;
                return next;
            }
            if (next == 'n' || next == 't') {
                position++;
                return next == 'n' ? '\n' : '\t';
            }
        }
        return c;
    }

    bool readValue(uint32& offset) {
        offset = tokenFill;
        if (current() != '"') return fail(StringTableReader::kValueNotValid);
        position++;
        // An escaped quote does not end the value, because takeEscaped consumes the backslash and
        // the quote together.
        while (position < end && *position != '"') {
            const uint8 c = takeEscaped();
            if (!putToken(c)) return fail(StringTableReader::kValueNotValid);
        }
        // A value cut off by the end of the data is accepted at this point; readTag then fails,
        // since no ">" follows.
        if (position < end) position++;
        if (!endToken()) return fail(StringTableReader::kValueNotValid);
        return true;
    }

    // "<!--" ... "-->" or "<?" ... "?>": the content passes through the token buffer, dropped.
    bool skipEnclosed(const char8* close, const char8* tooLong, const char8* notClosed) {
        // Passing the content through the buffer is what limits its length. Overwriting the buffer
        // does no harm, as the enclosing elements have copied what they need.
        tokenFill = 0;
        while (!at(close)) {
            if (position >= end) return fail(notClosed);
            if (!putToken(*position)) return fail(tooLong);
            position++;
        }
        position += std::strlen(close);
        return true;
    }

    // Reads the contents of one element up to its end tag, or the whole data when closing is null.
    // Each nested element comes back here through scanStartTag and scanContents. At the end of the
    // data the outermost level succeeds and an inner one fails, because its end tag is missing; no
    // message is set for that.
    bool scanLevel(const char8* closing, int32 depth) {
        for (;;) {
            // Remembered before white space is skipped, so that scanText can go back and keep the
            // blanks in front of a text.
            const uint8* textStart = position;
            // Inside a translation blanks are content: <de> </de> hands on a single space, while
            // the blanks between <String> and <de> are dropped.
            if (!rawText) skipWhite();
            const uint8 c = current();
            if (c == 0) return closing == nullptr;
            if (c != '<') {
                const Outcome outcome = scanText(textStart);
                if (outcome == kFailed) return false;
                // A text longer than the token buffer ends the level as the end of the data does.
                if (overlong) return closing == nullptr;
                continue;
            }
            const uint8 next = peek(1);
            if (next == '!') {
                if (peek(2) != '-' || peek(3) != '-') return fail(StringTableReader::kUnsupportedBangTag);
                position += 4;
                if (!skipEnclosed("-->", StringTableReader::kCommentTooLong,
                                  StringTableReader::kCommentNotClosed))
                    return false;
            } else if (next == '?') {
                position += 2;
                if (!skipEnclosed("?>", StringTableReader::kInstructionTooLong,
                                  StringTableReader::kInstructionNotClosed))
                    return false;
            } else if (next == '/') {
                position += 2;
                tokenFill = 0;
                uint32 name = 0;
                const bool legal = readName(name);
                // Replaces the message readName may have set, so a malformed end tag name is
                // reported as an unexpected end tag. With closing null an end tag has nothing to
                // close and is refused as well.
                if (!closing || !legal || !sameName(tokenAt(name), closing))
                    return fail(StringTableReader::kUnexpectedEndTag);
                skipWhite();
                if (current() != '>') return fail(StringTableReader::kEndTagSyntax);
                position++;
                return true;
            } else {
                position++;
                if (!scanStartTag(depth)) return false;
            }
        }
    }

    // Starts just after the "<" and ends just after the ">". Names and values lie one after the
    // other in the token buffer: for <language key="de"> the name is at 0, the attribute name at
    // 9, its value at 13, and the fill ends at 16.
    bool readTag(Tag& tag) {
        tokenFill = 0;
        tag.count = 0;
        tag.empty = false;
        if (!readName(tag.name)) return false;
        for (;;) {
            skipWhite();
            if (current() == '>') {
                position++;
                return true;
            }
            if (current() == '/' && peek(1) == '>') {
                position += 2;
                tag.empty = true;
                return true;
            }
            // Tested before the next name is read, so a ninth attribute fails without touching the
            // arrays.
            if (tag.count == StringTableReader::kMaxAttributes)
                return fail(StringTableReader::kTooManyAttributes);
            if (!readName(tag.names[tag.count])) return false;
            skipWhite();
            if (current() != '=') return fail(StringTableReader::kAttributeNotValid);
            position++;
            skipWhite();
            if (!readValue(tag.values[tag.count])) return false;
            tag.count++;
        }
    }

    // The contents of an element of the tag, scanned as a level of its own.
    bool scanContents(const Tag& tag, const std::string& name, int32 depth) {
        if (tag.empty) return true;
        // Bounds the recursion, and with it the stack, for any input. The outermost level is depth
        // 0, so the contents of Translation, StringTable, String and de are at depths 1 to 4;
        // contents at depth 16 are refused.
        if (depth + 1 >= StringTableReader::kMaxDepth) return fail(StringTableReader::kNestedTooDeeply);
        return scanLevel(name.c_str(), depth + 1);
    }

    // The flags set by the enclosing elements decide which names are allowed. Each branch sets its
    // own state, scans the contents and clears the state again, so code, key and the table flags
    // hold exactly while the contents are read.
    bool scanStartTag(int32 depth) {
        Tag tag;
        if (!readTag(tag)) return false;
        // The token buffer is reused inside the contents: what the rules need is copied out.
        const std::string name(tokenAt(tag.name));
        const std::string first = tag.count > 0 ? tokenAt(tag.names[0]) : "";
        const std::string value = tag.count > 0 ? tokenAt(tag.values[0]) : "";
        if (inLanguageTable) {
            if (name != kLanguageElement) return fail(StringTableReader::kTagNotSupported);
            if (tag.count != 1) return fail(StringTableReader::kLanguageAttributeCount);
            if (first != kLanguageKeyAttribute) return fail(StringTableReader::kLanguageAttributeName);
            code = value;
            // Kept apart from code, since an empty attribute value also counts as a code that was
            // set.
            hasCode = true;
            const bool scanned = scanContents(tag, name, depth);
            code.clear();
            hasCode = false;
            return scanned;
        }
        if (inStringTable) {
            // Tested before the key check, so a String inside another String is reported as a key
            // already set, not as a language element.
            if (name == kStringElement) {
                if (hasKey) return fail(StringTableReader::kKeyAlreadySet);
                if (tag.count != 1) return fail(StringTableReader::kStringAttributeCount);
                if (first != kStringKeyAttribute) return fail(StringTableReader::kStringAttributeName);
                key = value;
                hasKey = true;
                const bool scanned = scanContents(tag, name, depth);
                key.clear();
                hasKey = false;
                return scanned;
            }
            if (!hasKey) return fail(StringTableReader::kKeyFirst);
            if (tag.count >= 1) return fail(StringTableReader::kNoAttributesHere);
            // Reached by an element inside a translation: texts cannot contain markup.
            if (hasCode) return fail(StringTableReader::kTranslationNotFinished);
            code = name;
            hasCode = true;
            // Set just for the contents of a translation, where scanLevel must not skip white
            // space.
            rawText = true;
            const bool scanned = scanContents(tag, name, depth);
            rawText = false;
            code.clear();
            hasCode = false;
            return scanned;
        }
        if (tag.count >= 1) return fail(StringTableReader::kNoAttributesOrUnknown);
        if (name == kLanguageTableElement || name == kStringTableElement) {
            // Once the flag is set the branches above take over, so the two tables cannot contain
            // each other. The depth is not tested: a table may stand inside Translation or at the
            // outermost level.
            bool& context = name == kLanguageTableElement ? inLanguageTable : inStringTable;
            context = true;
            const bool scanned = scanContents(tag, name, depth);
            context = false;
            return scanned;
        }
        if (name == kTranslationElement) {
            // An empty Translation element fails the read, with no message of its own.
            if (tag.empty) return fail(nullptr);
            return scanContents(tag, name, depth);
        }
        return fail(StringTableReader::kTagNotSupported);
    }

    // A text run from start (where the white space before it began) to the next "<" or zero byte.
    Outcome scanText(const uint8* start) {
        // Goes back over the blanks scanLevel skipped, which makes them part of the text. Their
        // line breaks were counted by skipWhite and are not counted again.
        position = start;
        tokenFill = 0;
        overlong = false;
        // For Japanese texts the bytes go to the conversion untouched. Stopping at "<" still works
        // for them, because 0x3C cannot be the second byte of a Shift-JIS character.
        const bool keepBytes = hasCode && isJapaneseCode(code);
        while (position < end && *position != '<' && *position != 0) {
            const uint8 c = keepBytes ? *position++ : takeEscaped();
            if (!putToken(c)) {
                overlong = true;
                return kDone;
            }
        }
        // Built with its length, as scanText puts no terminator after the bytes.
        const std::string text(token.get(), tokenFill);
        if (inLanguageTable) {
            if (!hasCode) return failText(StringTableReader::kLanguageCodeNotSet);
            // A name that does not convert is left out and the read goes on.
            if (readLanguageNames && handler) {
                std::u16string name;
                if (toWide(kCodePageAnsi, text, name)) handler->addLanguage(code.c_str(), name.c_str());
            }
            return kDone;
        }
        if (inStringTable) {
            // Tells the two misplaced texts apart: directly in the StringTable there is no key
            // yet, directly in a String there is a key but no language.
            if (!hasKey) return failText(StringTableReader::kKeyNotSet);
            if (!hasCode) return failText(StringTableReader::kLanguageNotSet);
            if (!handler) return kDone;
            // The key needs no escape replacement here: readValue has already done it on the
            // bytes. It is converted with the ANSI page even when the text uses the Japanese one.
            std::u16string wideKey;
            std::u16string wideText;
            const uint32 page = isJapaneseCode(code) ? kCodePageJapanese : kCodePageWindows1252;
            // A text that does not convert is skipped.
            if (!toWide(kCodePageAnsi, key, wideKey) || !toWide(page, text, wideText)) return kDone;
            // The handler's refusal fails the read, with no message of its own.
            if (handler->addString(wideKey.c_str(), code.c_str(), wideText.c_str()) == kResultFailed)
                return failText(nullptr);
            return kDone;
        }
        return failText(StringTableReader::kNoContextForText);
    }

    const uint8* begin;
    const uint8* end;
    const uint8* position;
    int32 line = 0;
    const char8* message = nullptr;
    bool inLanguageTable = false;
    bool inStringTable = false;
    std::string code;
    bool hasCode = false;
    std::string key;
    bool hasKey = false;
    bool rawText = false;
    // Set by scanText when the buffer is full and read by scanLevel right after the call; scanText
    // clears it at the start of a text.
    bool overlong = false;
    IStringTableHandler* handler;
    bool readLanguageNames;
    // One buffer for the levels of the recursion together, refilled from 0 by tags, comments,
    // instructions and texts. What must survive an inner element has to be copied first.
    std::unique_ptr<char8[]> token;
    uint32 tokenFill = 0;
};

// The format check's handler: a text's printf conversions must match its key's.
class FormatCheckHandler : public IStringTableHandler {
public:
    int32 addLanguage(const char8*, const char16*) override { return kResultOk; }
    int32 addString(const char16* key, const char8*, const char16* text) override {
        if (!key || !text) return kResultOk;
        // The text "=" stands for the key, so there is nothing to compare.
        if (text[0] == u'=' && text[1] == 0) return kResultOk;
        // Walks through the percent signs of the text in step with those of the key, and becomes
        // null when the text has no more. For the key "%d of %s" and the text "%s von %d" the
        // first pair is d against s, a mismatch: the order counts, not just the set of
        // conversions.
        const char16* paired = text;
        for (const char16* k = key; *k; k++) {
            if (*k != u'%') continue;
            if (paired) {
                while (*paired && *paired != u'%') paired++;
                if (!*paired) paired = nullptr;
            }
            const char16 conversion = k[1];
            const bool letter =
                (conversion >= u'a' && conversion <= u'z') || (conversion >= u'A' && conversion <= u'Z');
            // Just a letter directly after the sign is compared, so "%%" in a key demands nothing
            // of the text. A key conversion without a partner in the text is a mismatch too.
            if (letter && (!paired || paired[1] != conversion)) {
                mismatch = true;
                return kResultFailed;
            }
            // Steps past the sign just used, so the next one in the key is paired with the next
            // one in the text.
            if (paired) paired++;
        }
        return kResultOk;
    }

    // Tells checkStringTableFormats that the read stopped over a conversion and not over the
    // table's syntax.
    bool mismatch = false;
};

} // namespace

// Null data is given size 0, which the later code reads as an empty table.
StringTableReader::StringTableReader(IStringTableHandler* handler, const uint8* data, uint32 size,
                                     bool readLanguageNames)
    : handler(handler), data(data), size(data ? size : 0), readLanguageNames(readLanguageNames) {}

bool StringTableReader::isUtf8Form(const uint8* data, uint32 size) {
    if (!data) return false;
    const uint32 n = size < 128 ? size : 128;
    if (n <= 3) return false;
    if (data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) return true;
    const uint32 window = n < kDeclarationWindow ? n : kDeclarationWindow;
    uint32 limit = 0;
    while (limit < window && data[limit] != 0) limit++;
    const size_t wanted = std::strlen(kUtf8Declaration);
    // The declaration has 16 bytes, so with a full window of 127 the last start tried is 111.
    for (uint32 i = 0; i + wanted <= limit; i++) {
        size_t j = 0;
        for (; j < wanted; j++) {
            uint8 c = data[i + j];
            // Just the data is folded; the constant is already in lower case.
            if (c >= 'A' && c <= 'Z') c = static_cast<uint8>(c - 'A' + 'a');
            if (c != static_cast<uint8>(kUtf8Declaration[j])) break;
        }
        if (j == wanted) return true;
    }
    return false;
}

// The error text and line are reset first, so after a success they are empty and -1 even when the
// reader was used before.
bool StringTableReader::read(bool showErrors) {
    errorMessage.assign("");
    errorLine = -1;
    const bool done = isUtf8Form(data, size) ? readUtf8() : readLegacy();
    if (!done && showErrors) {
        // The conversion for the alert is done on shown, so errorMessage keeps the form it was
        // given.
        String shown(errorMessage);
        shown.toWideString(kCodePageAnsi);
        askUser(shown.text16(), AlertKinds::kWarning, nullptr);
    }
    return done;
}

bool StringTableReader::readUtf8() {
    auto* handlerObject = new StringTableXmlHandler(handler, readLanguageNames);
    auto* parser = new FXmlParser2(handlerObject, "UTF-8");
    // Gives up the reference from new; from here the handler lives by the parser's reference,
    // until the parser is released.
    handlerObject->release();
    // The stream only reads: the data stays as it is.
    auto* stream = new FMemoryStream(const_cast<uint8*>(data), static_cast<int32>(size));
    const bool done = parser->parse(stream);
    // The error text and line are fetched from the parser, so this must come before its release.
    if (!done) {
        CmString text;
        if (parser->getErrorText(&text))
            errorMessage.assign(text.getString());
        else
            errorMessage.assign("Xml Error");
        errorLine = parser->getLine();
    }
    stream->release();
    parser->release();
    return done;
}

// Empty data comes here, since isUtf8Form needs more than 3 bytes; the scan meets the end at once
// and succeeds without handing anything on.
bool StringTableReader::readLegacy() {
    StringTableLexer lexer(handler, readLanguageNames, data, size);
    if (lexer.scan()) return true;
    lexer.describeError(errorMessage);
    errorLine = lexer.getLine();
    return false;
}

// On success error and line are left as the caller passed them. The check ends at the first
// mismatch, so one call reports one problem.
bool checkStringTableFormats(const uint8* data, uint32 size, String& error, int32& line) {
    FormatCheckHandler checker;
    StringTableReader reader(&checker, data, size, true);
    if (reader.read(false)) return true;
    // Set before the message, which prints it.
    line = reader.getErrorLine();
    if (checker.mismatch)
        error.printf(StringTableReader::kPrintfMismatch, line);
    else
        error.assign(reader.getErrorMessage());
    return false;
}
