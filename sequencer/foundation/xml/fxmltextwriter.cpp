#include "sequencer/foundation/xml/fxmltextwriter.h"

#include "sequencer/base/strings/codepage.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/strings/textformat.h"
#include "sequencer/foundation/streams/ipluxstream.h"
#include "sequencer/foundation/xml/fxmlentities.h"

#include <cstring>
#include <string>

namespace {

constexpr int32 kNumberSize = 4096;

} // namespace

FXmlTextWriter::FXmlTextWriter(IPluxStream* output) : output(output) {
    if (output) output->addRef();
}

FXmlTextWriter::~FXmlTextWriter() {
    if (output) output->release();
}

bool FXmlTextWriter::write(const void* bytes, uint32 count) {
    if (count == 0) return true;
    int32 written = 0;
    return output && output->write(bytes, static_cast<int32>(count), &written) == kResultOk &&
           written == static_cast<int32>(count);
}

bool FXmlTextWriter::write(const char8* text) {
    return write(text, static_cast<uint32>(std::strlen(text)));
}

bool FXmlTextWriter::writePiece(int32 indent) {
    bool ok = true;
    if (line.getFillSize() > 0) {
        for (int32 i = 0; ok && i < indent; i++) ok = spaces ? write("   ", 3) : write("\t", 1);
        ok = ok && write(line.getMemory(), line.getFillSize());
        if (ok && !isInline) ok = write("\r\n", 2);
    }
    line.setFillSize(0);
    return ok;
}

bool FXmlTextWriter::writeDeclaration(bool utf8) {
    bool ok = utf8 ? write("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>")
                   : write("<?xml version=\"1.0\"?>");
    if (ok && !isInline) ok = write("\r\n", 2);
    return ok;
}

bool FXmlTextWriter::writeElement(const char8* name, bool empty) {
    if (!name) return false;
    const int32 indent = depth;
    line.setFillSize(0);
    if (!line.put("<") || !line.put(name) || !line.put(empty ? "/>" : ">")) return false;
    if (!empty) depth++;
    return writePiece(indent);
}

void FXmlTextWriter::beginElement(const char8* name) {
    line.setFillSize(0);
    line.put("<");
    if (name) line.put(name);
}

bool FXmlTextWriter::addAttribute(const char8* name, const char8* value) {
    if (!name || !value) return false;
    return line.put(" ") && line.put(name) && line.put("=\"") && appendEscaped(line, value, false) &&
           line.put("\"");
}

bool FXmlTextWriter::addAttribute(const char8* name, const char16* value) {
    if (!name || !value) return false;
    return line.put(" ") && line.put(name) && line.put("=\"") && appendEscapedUtf8(line, value) &&
           line.put("\"");
}

bool FXmlTextWriter::addAttributeText(const char8* name, const char8* printed) {
    return name && line.put(" ") && line.put(name) && line.put("=\"") && line.put(printed) && line.put("\"");
}

bool FXmlTextWriter::addAttribute(const char8* name, int64 value) {
    char8 text[kNumberSize];
    printText8(text, kNumberSize, "%I64d", value);
    return addAttributeText(name, text);
}

bool FXmlTextWriter::addAttribute(const char8* name, uint64 value) {
    char8 text[kNumberSize];
    printText8(text, kNumberSize, "%I64u", value);
    return addAttributeText(name, text);
}

bool FXmlTextWriter::addAttribute(const char8* name, double value) {
    char8 text[kNumberSize];
    printText8(text, kNumberSize, "%.50g", value);
    return addAttributeText(name, text);
}

bool FXmlTextWriter::endBeginElement(bool empty) {
    const int32 indent = depth;
    if (!line.put(empty ? "/>" : ">")) return false;
    if (!empty) depth++;
    return writePiece(indent);
}

bool FXmlTextWriter::writeEndElement(const char8* name, bool endInline) {
    if (!name) return false;
    if (depth > 0) depth--;
    line.setFillSize(0);
    if (!line.put("</") || !line.put(name) || !line.put(">")) return false;
    bool ok = writePiece(isInline ? 0 : depth);
    if (ok && isInline && endInline) {
        isInline = false;
        ok = write("\r\n", 2);
    }
    return ok;
}

bool FXmlTextWriter::writeText(const char8* text) {
    Buffer escaped;
    return appendEscaped(escaped, text, true) && write(escaped.getMemory(), escaped.getFillSize());
}

bool FXmlTextWriter::writeText(const char16* text) {
    Buffer escaped;
    return appendEscapedUtf8(escaped, text) && write(escaped.getMemory(), escaped.getFillSize());
}

bool FXmlTextWriter::writeInt64(int64 value) {
    char8 text[kNumberSize];
    printText8(text, kNumberSize, "%I64d", value);
    return write(text);
}

bool FXmlTextWriter::writeDouble(double value) {
    char8 text[kNumberSize];
    printText8(text, kNumberSize, "%.50g", value);
    return write(text);
}

bool FXmlTextWriter::writeComment(const char8* text) {
    bool ok = write("<!-- ") && (!text || write(text)) && write(" -->");
    if (ok && !isInline) ok = write("\r\n", 2);
    return ok;
}

bool FXmlTextWriter::writeComment(const char16* text) {
    const std::string utf8 = text ? utf16ToUtf8(text) : std::string();
    bool ok = write("<!-- ") && write(utf8.data(), static_cast<uint32>(utf8.size())) && write(" -->");
    if (ok && !isInline) ok = write("\r\n", 2);
    return ok;
}

bool FXmlTextWriter::writeNewline() {
    return write("\r\n", 2);
}
