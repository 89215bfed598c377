// `FXmlWriter`: a line-oriented XML writer over an `FStream`. Every start tag, end tag, text line
// and comment becomes one line, indented by one tab per open element and ended by CR LF; the
// writer keeps the stack of open elements and refuses an end tag that does not close the
// innermost one. `IXmlWriter` offers it to code that holds only interfaces.
//
// The writer holds one reference on its output. Failures are false results (1 on the interface):
// the output refusing bytes, a mismatched end tag, a null text. One writer per thread.
#pragma once

#include "sequencer/base/containers/buffer.h"
#include "sequencer/base/containers/cmstack.h"
#include "sequencer/base/objects/fobject.h"

class CmContainer;
class FStream;

class IXmlWriter : public FUnknown {
public:
    // {B17ED555-CA82-4F33-AF3A-E93C6B7260B7}, also the class id of the writer component.
    static constexpr TUID iid = makeTUID(0xB17ED555, 0xCA824F33, 0xAF3AE93C, 0x6B7260B7);

    // The program stream behind stream becomes the output; answers 0.
    virtual tresult setOutput(FUnknown* stream) = 0;
    // 0 on success, 1 on failure.
    virtual tresult startElement(const char8* name, int32 count, const char8** names, const char8** values,
                                 bool empty) = 0;
    virtual tresult endElement(const char8* name) = 0;
    virtual tresult characters(const char8* text, int32 length) = 0;

protected:
    ~IXmlWriter() = default;
};

class FXmlWriter : public CmObject {
public:
    FOBJECT_TYPE(FXmlWriter, CmObject)

    enum Flags : int32 {
        kSkipEmptyAttributes = 0x01,
        // Attribute values get the full escape (fxmlentities.h).
        kEscapeAttributes = 0x02,
    };

    explicit FXmlWriter(FStream* output = nullptr, int32 flags = 0);
    FXmlWriter(const FXmlWriter& other);
    ~FXmlWriter() override;

    tresult queryInterface(const TUID& iid, void** obj) override;
    IXmlWriter* getInterface() { return &face; }

    CmObject* clone() const override { return new FXmlWriter(*this); }

    // An empty text writes nothing (true); else indent tabs, the text and CR LF.
    virtual bool writeLine(const char8* text, int32 indent);

    // attributes holds `FXmlAttribute`s.
    bool startElement(const char8* name, CmContainer* attributes, bool empty);
    bool startElement(const char8* name, int32 count, const char8** names, const char8** values, bool empty);
    // Writes nothing and fails unless name is the innermost open element.
    bool endElement(const char8* name);
    // Each piece between line feeds becomes a line; length 0 fails.
    bool characters(const char8* text, int32 length);
    // Trimmed; nothing is written for an empty comment.
    bool writeComment(const char8* text);
    bool writeNewline();

    void setOutput(FStream* stream);
    FStream* getOutput() const { return output; }
    int32 getFlags() const { return flags; }
    void setFlags(int32 value) { flags = value; }
    int32 getDepth() const { return elements.count(); }

private:
    class Face : public IXmlWriter {
    public:
        explicit Face(FXmlWriter* writer) : writer(writer) {}
        tresult queryInterface(const TUID& iid, void** obj) override {
            return writer->queryInterface(iid, obj);
        }
        uint32 addRef() override { return writer->addRef(); }
        uint32 release() override { return writer->release(); }

        tresult setOutput(FUnknown* stream) override;
        tresult startElement(const char8* name, int32 count, const char8** names, const char8** values,
                             bool empty) override;
        tresult endElement(const char8* name) override;
        tresult characters(const char8* text, int32 length) override;

    private:
        FXmlWriter* writer;
    };

    bool write(const void* bytes, uint32 count);
    bool addAttribute(const char8* name, const char8* value);
    bool finishStartTag(const char8* name, bool empty);

    Face face{this};
    FStream* output = nullptr;
    CmStack elements;
    int32 flags = 0;
    Buffer line;
};
