// `AIXmlWriter`: the XML writer that serialises an iXML document tree (`AIXmlAttributes`) as the
// payload of an "iXML" chunk: the XML declaration, the root element "BWFXML" with the tree's
// entries in the tree's order, and a trailing space when that makes the size even.
//
// Two layout switches, both on by default: indent (one tab per enclosing element before every
// line) and line end (CR LF after every line). A text element stands on one line; a line feed
// inside a text is not written. Texts are UTF-8: 16-bit texts are converted, and an 8-bit text
// that is not valid UTF-8 is taken as the program's ANSI code page. Only "&", "<" and ">" are
// replaced by entities; characters that XML 1.0 does not allow in a document (control
// characters other than tab and carriage return, U+FFFE, U+FFFF, broken sequences) are left
// out, so that every document written is well-formed.
//
// The writer holds one reference on its output. One thread at a time.
#pragma once

#include "sequencer/foundation/xml/fxmlwriter.h"

class AIXmlAttributes;
class Buffer;

class AIXmlWriter : public FXmlWriter {
public:
    FOBJECT_TYPE(AIXmlWriter, FXmlWriter)

    explicit AIXmlWriter(FStream* output = nullptr);
    AIXmlWriter(const AIXmlWriter& other) = default;

    CmObject* clone() const override { return new AIXmlWriter(*this); }

    void setIndent(bool state) { indent = state; }
    bool getIndent() const { return indent; }
    void setLineEnd(bool state) { lineEnd = state; }
    bool getLineEnd() const { return lineEnd; }

    bool writeLine(const char8* text, int32 indentLevel) override;

    // The start tag, the escaped text and the end tag on one line.
    bool writeTextElement(const char8* name, const char8* text);
    bool writeTextElement(const char8* name, const char16* text);

    // The whole document for the tree whose entries are the children of "BWFXML"; false when the
    // output refuses bytes.
    bool writeDocument(const AIXmlAttributes& root);

    // Appends UTF-8 text escaped as described above.
    static bool appendText(Buffer& line, const char8* text, int32 length);

private:
    bool writeBytes(const char8* bytes, uint32 count);
    bool writeEntries(const AIXmlAttributes& container);
    bool writeContainer(const char8* name, const AIXmlAttributes& container);
    bool writeUtf8TextElement(const char8* name, const char8* utf8, int32 length);

    bool indent = true;
    bool lineEnd = true;
};
