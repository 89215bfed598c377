#include "sequencer/foundation/xml/fxmlwriter.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/containers/cmstring.h"
#include "sequencer/foundation/streams/fstream.h"
#include "sequencer/foundation/streams/fstreamcast.h"
#include "sequencer/foundation/xml/fxmlentities.h"
#include "sequencer/foundation/xml/fxmlreader.h"

#include <cstring>

namespace {

FUnknown* newWriterInterface() {
    return (new FXmlWriter(nullptr, FXmlWriter::kEscapeAttributes))->getInterface();
}

MetaClass writerById(nullptr, &newWriterInterface, &IXmlWriter::iid, &CmObject::metaClass);

} // namespace

FXmlWriter::FXmlWriter(FStream* output, int32 flags) : output(output), flags(flags) {
    if (output) output->addRef();
    elements.setOwnership(CmContainer::kOwning);
}

FXmlWriter::FXmlWriter(const FXmlWriter& other)
    : CmObject(other), output(other.output), elements(other.elements), flags(other.flags), line(other.line) {
    // The copy releases its output when it goes, so it holds a reference of its own.
    if (output) output->addRef();
}

FXmlWriter::~FXmlWriter() {
    if (output) output->release();
}

tresult FXmlWriter::queryInterface(const TUID& id, void** obj) {
    if (id == IXmlWriter::iid) {
        addRef();
        *obj = static_cast<IXmlWriter*>(&face);
        return kResultOk;
    }
    return FObject::queryInterface(id, obj);
}

void FXmlWriter::setOutput(FStream* stream) {
    if (stream) stream->addRef();
    if (output) output->release();
    output = stream;
}

bool FXmlWriter::write(const void* bytes, uint32 count) {
    if (count == 0) return true;
    return output && output->writeRaw(bytes, count) == static_cast<int64>(count);
}

bool FXmlWriter::writeLine(const char8* text, int32 indent) {
    if (!text || !*text) return true;
    for (int32 i = 0; i < indent; i++)
        if (!write("\t", 1)) return false;
    return write(text, static_cast<uint32>(std::strlen(text))) && write("\r\n", 2);
}

bool FXmlWriter::writeNewline() {
    return write("\r\n", 2);
}

bool FXmlWriter::addAttribute(const char8* name, const char8* value) {
    if (!name) return false;
    if (!value) value = "";
    if ((flags & kSkipEmptyAttributes) && !*value) return true;
    if (!line.put(" ") || !line.put(name) || !line.put("=\"")) return false;
    const bool escaped = (flags & kEscapeAttributes) ? appendEscaped(line, value, false) : line.put(value);
    return escaped && line.put("\"");
}

bool FXmlWriter::finishStartTag(const char8* name, bool empty) {
    const int32 indent = elements.count();
    if (!line.put(empty ? "/>" : ">") || !line.endString8()) return false;
    if (!empty) elements.push(new CmString(name));
    return writeLine(line.str8(), indent);
}

bool FXmlWriter::startElement(const char8* name, CmContainer* attributes, bool empty) {
    if (!name) return false;
    line.setFillSize(0);
    if (!line.put("<") || !line.put(name)) return false;
    const int32 count = attributes ? attributes->count() : 0;
    for (int32 i = 0; i < count; i++) {
        CmObject* entry = attributes->at(i);
        if (!entry || !entry->isTypeOf("FXmlAttribute")) continue;
        auto* attribute = static_cast<FXmlAttribute*>(entry);
        if (!addAttribute(attribute->name.text8(), attribute->value.text8())) return false;
    }
    return finishStartTag(name, empty);
}

bool FXmlWriter::startElement(const char8* name, int32 count, const char8** names, const char8** values,
                              bool empty) {
    if (!name || (count > 0 && (!names || !values))) return false;
    line.setFillSize(0);
    if (!line.put("<") || !line.put(name)) return false;
    for (int32 i = 0; i < count; i++)
        if (!addAttribute(names[i], values[i])) return false;
    return finishStartTag(name, empty);
}

bool FXmlWriter::endElement(const char8* name) {
    if (!name || elements.isEmpty()) return false;
    auto* top = static_cast<CmString*>(elements.top());
    if (std::strcmp(top->getString().text8(), name) != 0) return false;
    elements.pop()->release();
    line.setFillSize(0);
    if (!line.put("</") || !line.put(name) || !line.put(">") || !line.endString8()) return false;
    return writeLine(line.str8(), elements.count());
}

bool FXmlWriter::characters(const char8* text, int32 length) {
    if (!text || length == 0) return false;
    if (length < 0) length = static_cast<int32>(std::strlen(text));
    const int32 indent = elements.count();
    int32 start = 0;
    for (int32 i = 0; i <= length; i++) {
        if (i < length && text[i] != '\n') continue;
        line.setFillSize(0);
        if (i > start && !line.put(text + start, static_cast<uint32>(i - start))) return false;
        if (!line.endString8() || !writeLine(line.str8(), indent)) return false;
        start = i + 1;
    }
    return true;
}

bool FXmlWriter::writeComment(const char8* text) {
    if (!text) return false;
    String trimmed(text);
    trimmed.trim();
    if (trimmed.isEmpty()) return true;
    line.setFillSize(0);
    if (!line.put("<!-- ") || !line.put(trimmed.text8()) || !line.put(" -->") || !line.endString8())
        return false;
    return writeLine(line.str8(), elements.count());
}

tresult FXmlWriter::Face::setOutput(FUnknown* stream) {
    writer->setOutput(stream ? castToFStream(stream) : nullptr);
    return kResultOk;
}

tresult FXmlWriter::Face::startElement(const char8* name, int32 count, const char8** names,
                                       const char8** values, bool empty) {
    return writer->startElement(name, count, names, values, empty) ? kResultOk : kResultFalse;
}

tresult FXmlWriter::Face::endElement(const char8* name) {
    return writer->endElement(name) ? kResultOk : kResultFalse;
}

tresult FXmlWriter::Face::characters(const char8* text, int32 length) {
    return writer->characters(text, length) ? kResultOk : kResultFalse;
}
