// `FXmlTextWriter`: a streaming XML writer over a plug-in byte stream for small documents. It
// writes the declaration, builds tags piece by piece (attributes of narrow and wide text, 64-bit
// integers and doubles), and writes text and comments in place; indentation is one unit (a tab,
// or three spaces) per open element, and in inline mode lines are not ended.
//
// The writer holds one reference on its output. Every operation answers false when the output
// refuses bytes or escaping gets a null text. A plain object of one owner; one thread.
#pragma once

#include "sequencer/base/containers/buffer.h"

class IPluxStream;

class FXmlTextWriter {
public:
    explicit FXmlTextWriter(IPluxStream* output);
    FXmlTextWriter(const FXmlTextWriter&) = delete;
    FXmlTextWriter& operator=(const FXmlTextWriter&) = delete;
    ~FXmlTextWriter();

    // With utf8 the UTF-8 byte-order mark and the utf-8 encoding are written.
    bool writeDeclaration(bool utf8);
    // A whole start tag or empty-element tag on a line.
    bool writeElement(const char8* name, bool empty);
    void beginElement(const char8* name);
    // Full escape (fxmlentities.h).
    bool addAttribute(const char8* name, const char8* value);
    // Wide escape, then UTF-8.
    bool addAttribute(const char8* name, const char16* value);
    bool addAttribute(const char8* name, int64 value);
    bool addAttribute(const char8* name, uint64 value);
    bool addAttribute(const char8* name, double value);
    bool endBeginElement(bool empty);
    bool writeEndElement(const char8* name, bool endInline = false);
    // Basic escape, written in place without indent or line end.
    bool writeText(const char8* text);
    bool writeText(const char16* text);
    bool writeInt64(int64 value);
    bool writeDouble(double value);
    bool writeComment(const char8* text);
    bool writeComment(const char16* text);
    bool writeNewline();

    void setInline(bool value) { isInline = value; }
    bool getInline() const { return isInline; }
    // Three spaces per level instead of one tab.
    void setSpaces(bool value) { spaces = value; }
    int32 getDepth() const { return depth; }

private:
    bool write(const void* bytes, uint32 count);
    bool write(const char8* text);
    bool writePiece(int32 indent);
    bool addAttributeText(const char8* name, const char8* printed);

    IPluxStream* output;
    int32 depth = 0;
    Buffer line;
    bool isInline = false;
    bool spaces = false;
};
