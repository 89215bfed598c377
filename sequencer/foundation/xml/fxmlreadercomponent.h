// `FXmlReaderComponent`: the program's own XML reader offered through the plug-in XML reader
// interface `IXmlReader`, for code that holds only interfaces, and `IXmlReaderHandler`, the
// callback interface such code implements.
//
// The component is made by class id through the class factory; the handler is a plain callback
// object kept without a reference, which its owner keeps alive while the reader uses it.
// Comments are not forwarded. One thread uses a reader at a time.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/foundation/xml/fxmlreader.h"

class IXmlReader;

class IXmlReaderHandler {
public:
    // At most 50 attributes; names and values in document order. False stops the parse.
    virtual bool elementStart(IXmlReader* reader, const char8* name, int32 count, const char8** names,
                              const char8** values, bool empty, void* context) = 0;
    virtual bool elementEnd(IXmlReader* reader, const char8* name, void* context) = 0;
    virtual void characterData(IXmlReader* reader, const char8* text, uint32 length, void* context) = 0;

protected:
    ~IXmlReaderHandler() = default;
};

class IXmlReader : public FUnknown {
public:
    // {1E918FA1-96E9-11D5-BECC-00A0C9A636BC}
    static constexpr TUID iid = makeTUID(0x1E918FA1, 0x96E911D5, 0xBECC00A0, 0xC9A636BC);
    // {2537E8B9-F40C-4885-8FFD-8E5D5FE6C312}
    static constexpr TUID kAlternativeIid = makeTUID(0x2537E8B9, 0xF40C4885, 0x8FFD8E5D, 0x5FE6C312);

    // Only once (a second call answers 1); kInvalidArgument for a missing stream or one that is
    // not a program stream, 0 otherwise.
    virtual tresult attach(FUnknown* stream, IXmlReaderHandler* handler) = 0;
    // 0 on success, 1 on failure, kUnexpected without handler.
    virtual tresult parse(void* context) = 0;
    // Reason 1 raises error 2 ("Unexpected tag or invalid attributes!"), any other error 1.
    virtual tresult setError(int32 reason) = 0;
    virtual tresult getCurrentElementName(char8** name) = 0;
    // Whether spaces and tabs stay part of texts.
    virtual tresult setWhitespaceMode(bool keepBlanks) = 0;
    // Parsing ends when the outermost element closes.
    virtual tresult stopAtRootEnd() = 0;
    // Leaves the stream at the first byte the reader has not used.
    virtual tresult giveBackReadAhead() = 0;

protected:
    ~IXmlReader() = default;
};

class FXmlReaderComponent : public FXmlReader, public FObject {
public:
    FOBJECT_TYPE(FXmlReaderComponent, FObject)

    static constexpr int32 kMaxForwardedAttributes = 50;

    FXmlReaderComponent();

    tresult queryInterface(const TUID& iid, void** obj) override;
    IXmlReader* getInterface() { return &face; }

    bool startElement(const char8* name, CmContainer* attributes, bool empty, void* context) override;
    bool endElement(const char8* name, void* context) override;
    void characterData(const char8* text, int64 length, void* context) override;

private:
    class Face : public IXmlReader {
    public:
        explicit Face(FXmlReaderComponent* reader) : reader(reader) {}
        tresult queryInterface(const TUID& iid, void** obj) override {
            return reader->queryInterface(iid, obj);
        }
        uint32 addRef() override { return reader->addRef(); }
        uint32 release() override { return reader->release(); }

        tresult attach(FUnknown* stream, IXmlReaderHandler* handler) override;
        tresult parse(void* context) override;
        tresult setError(int32 reason) override;
        tresult getCurrentElementName(char8** name) override;
        tresult setWhitespaceMode(bool keepBlanks) override;
        tresult stopAtRootEnd() override;
        tresult giveBackReadAhead() override;

    private:
        FXmlReaderComponent* reader;
    };

    Face face{this};
    IXmlReaderHandler* handler = nullptr;
    bool attached = false;
};
