// `FXmlReader`: the program's own tolerant, event-driven XML reader, and `FXmlAttribute`, the
// name and value of one attribute it hands to its handler.
//
// The reader pulls bytes from an `FStream` in 4096-byte chunks, cuts them into tokens and calls
// the handler operations that a subclass overrides: element start (with its attributes), element
// end, character data and comments. It needs no DTD, skips DOCTYPE declarations and CDATA
// sections, decodes the entity table of fxmlentities.h and numeric references in attribute
// values, and reads an element's text up to that element's own end tag. A start handler may call
// `parse` with a context of its own to read the element's children, or `skipElement` to pass over
// them. Problems end the parse with one of five numbered errors and a line number.
//
// The reader holds one reference on its stream. Elements may nest at most kMaxDepth deep, which
// bounds the recursion of handlers that read children with `parse`. One reader per thread.
#pragma once

#include "sequencer/base/containers/buffer.h"
#include "sequencer/base/containers/cmstack.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/containers/cmarray.h"

#include <string>

class FStream;

class FXmlAttribute : public CmObject {
public:
    CMOBJECT_CLASS(FXmlAttribute, CmObject)

    FXmlAttribute() = default;
    FXmlAttribute(const char8* name, const char8* value) : name(name), value(value) {}
    CmObject* clone() const override { return new FXmlAttribute(*this); }

    String name;
    String value;
};

class FXmlReader {
public:
    enum Flags : int32 {
        kDeliverComments = 0x01,
        // Inside attribute values a backslash escapes the quote character.
        kBackslashEscapes = 0x02,
        // A comment start inside a comment ends the current comment piece instead of nesting.
        kFlatComments = 0x04,
        // Spaces and tabs stay part of the text instead of being split off.
        kKeepBlanks = 0x08,
        kStopAtRootEnd = 0x10,
        // Attribute values that gained bytes of 0x80 and above by decoding become UTF-16.
        kWideDecodedValues = 0x20,
        kMacRomanEntities = 0x40,
    };

    enum Errors : int32 {
        kNoError = 0,
        kMalformed = 1,
        kHandlerRefused = 2,
        kUnexpectedEnd = 3,
        // Raised by handlers and subclasses.
        kMissingAttributes = 4,
        kUnexpectedTag = 5,
    };

    enum TokenKind : int32 {
        kEnd = 0,
        kBadToken = 1,
        kTagOpen = 2,
        kEndTag = 3,
        kEmptyEnd = 4,
        kAttribute = 5,
        kTagClose = 6,
        kText = 7,
        kLineBreak = 8,
        kBlanks = 9,
        kDeclaration = 10,
        kDeclarationEnd = 11,
        kCommentStart = 12,
        kCDataStart = 14,
        kDoctype = 16,
    };

    static constexpr int32 kTokenSize = 4096;
    static constexpr int32 kMaxAttributeName = 47;
    static constexpr int32 kMaxAttributeValue = 2047;
    static constexpr int32 kMaxDepth = 256;

    // The chunk is 4096 bytes whatever large says.
    explicit FXmlReader(FStream* stream, bool large = true);
    FXmlReader(const FXmlReader&) = delete;
    FXmlReader& operator=(const FXmlReader&) = delete;
    virtual ~FXmlReader();

    // attributes holds `FXmlAttribute`s in document order; they belong to the reader and are
    // reused after the call. False stops the parse with error 2.
    virtual bool startElement(const char8* name, CmContainer* attributes, bool empty, void* context) = 0;
    // Not called for empty elements. False stops the parse with error 2.
    virtual bool endElement(const char8* name, void* context);
    // A text comes in pieces and ends with a call of length 0.
    virtual void characterData(const char8* text, int64 length, void* context);
    virtual void comment(const char8* text, void* context, bool complete);

    void setStream(FStream* stream);
    FStream* getStream() const { return stream; }

    // Reads until the end of the input, an error, the stop flag, or the end of the element that
    // was open when parse began; true when no error was raised.
    bool parse(void* context);
    // From inside startElement of an element with content: passes over that content.
    bool skipElement();
    bool isSkipping() const { return skipping; }

    // Empty for error 0.
    const char16* getErrorText() const;
    // "Line %d" with line + 1.
    void formatLine(String& text) const;
    int32 getError() const { return error; }
    void setError(int32 value) { error = value; }
    int32 getLine() const { return line; }
    void setStop(bool value) { stop = value; }
    bool isStopped() const { return stop; }
    int32 getFlags() const { return flags; }
    void setFlags(int32 value) { flags = value; }
    // 0 (the ANSI code page) unless the XML declaration says encoding="utf-8", then 65001.
    int32 getCodePage() const { return codePage; }
    // The innermost open element, empty when none.
    String& getCurrentElement();
    int32 getDepth() const { return elements.count(); }

    // Replaces, in place, every entity reference and numeric character reference by its byte
    // (fxmlentities.h); unknown references stay as written. highOut (when given) becomes true
    // when a produced byte is 0x80 or above. Always true.
    static bool decodeEntities(char8* text, bool* highOut, bool macRoman);
    // Copies length bytes of text to out (room for length bytes) without the spaces and tabs at
    // the start of the text and of every line; each line break (CR or LF with one directly
    // following CR or LF) becomes one LF, or one space with flag 0x01. With flag 0x02 references
    // are decoded (ISO 8859-1 names); what is unknown stays as written. Answers the bytes written.
    static int32 normalizeText(int32 flags, char8* out, const char8* text, int32 length);

protected:
    // The unconsumed bytes the reader has taken from the stream (chunk rest and look-ahead).
    int64 countReadAhead() const;
    // Moves the stream back to the first byte the reader has not used and forgets what it had
    // read ahead; false when the stream cannot seek there.
    bool giveBackReadAhead();

private:
    char8 next();
    char8 peek();
    // Steps back over the byte `next` gave last.
    void back();
    // Hands bytes back to the source; the last one given comes first.
    void unread(const char8* bytes, int32 count);
    bool refill();

    int32 nextToken(char8* buffer, int32 capacity, bool inTag, int32& length);
    int32 readAttributeToken(char8 first, char8* buffer, int32 capacity, int32& length);
    int32 readTextToken(char8 first, char8* buffer, int32 capacity, int32& length);
    int32 readEndTagToken(char8* buffer, int32 capacity, int32& length);

    void readStartTag(const char8* name, void* context);
    void readEndTag(const char8* name, void* context);
    void readText(const char8* text, int32 length, void* context);
    void readComment(void* context);
    void readDeclaration();
    void skipCData();
    void skipDoctype();
    void countLineBreak(char8 c);
    // The next byte where the input must not end yet (inside text, a comment, a CDATA section or
    // the document type): at the end 0, and the error is kUnexpectedEnd.
    char8 nextBeforeEnd();

    FStream* stream = nullptr;
    int32 line = 0;
    bool skipping = false;
    bool stop = false;
    uint32 position = 0;
    // A byte read ahead for a look-ahead at the end of the chunk.
    char8 pushback = 0;
    bool hasPushback = false;
    int32 error = 0;
    Buffer chunk;
    uint32 fill = 0;
    // Bytes handed back by the tokenizer, read before the chunk; the last entry comes first.
    std::string unreadBytes;
    char8 lastByte = 0;
    CmStack elements;
    CmArray spareAttributes;
    int32 flags = 0;
    int32 codePage = 0;
    String noElement;
    // The value of the last attribute token; its name is in the token buffer.
    char8 attributeValue[kMaxAttributeValue + 1] = {};
};
