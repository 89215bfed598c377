// `FXmlParser2`: the standards-conforming XML reader. It feeds a byte stream to expat in 32768-byte
// buffers that expat owns and passes the element, character-data and comment events on to an
// `IXmlHandler`.
//
// The parser is made without namespace processing, so names arrive as written, prefixes
// included. Texts handed on are UTF-8 whatever the document's encoding. A document may be followed
// by other data in the same stream: the parse then ends successfully with the stream at the
// first byte after the document. Reference counted; the parser holds one reference on its
// handler. One thread uses a parser at a time; the handler is called on that thread and may call
// `stop` or `suspend` from inside its callbacks.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/foundation/xml/ixmlparser.h"

struct XML_ParserStruct;

class FXmlParser2 : public CmObject, public IXmlParser {
public:
    CMOBJECT_CLASS(FXmlParser2, CmObject)

    // Bytes handed to expat per buffer.
    static constexpr int32 kBufferSize = 32768;

    // A null encoding means the one the document declares (UTF-8 by default).
    explicit FXmlParser2(IXmlHandler* handler = nullptr, const char8* encoding = nullptr);
    ~FXmlParser2() override;

    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    // A fresh parser with the same handler: an expat parser cannot be shared or copied.
    CmObject* clone() const override;

    void setHandler(IXmlHandler* handler) override;
    bool parse(IPluxStream* stream) override;
    void stop() override;
    bool suspend() override;
    bool resume(IPluxStream* stream) override;
    bool reset(const char8* encoding) override;
    bool setEncoding(const char8* encoding) override;
    bool getErrorText(IStringResult* text) override;

    // The current line counted from 1 (from 0 after an aborted parse).
    int32 getLine() const;
    // expat's error code of the last parse, 0 when there was none.
    int32 getErrorCode() const;

    IXmlParser* getInterface() { return this; }
    IXmlHandler* getHandler() const { return handler; }

private:
    void installHandlers();
    // Feeds the rest of the stream; used by parse and resume.
    bool feed(IPluxStream* stream);
    // Judges an expat status after the last buffer given to it.
    bool finish(int32 status, IPluxStream* stream, bool wasFinal);

    static void onStartElement(void* userData, const char8* name, const char8** attributes);
    static void onEndElement(void* userData, const char8* name);
    static void onCharacterData(void* userData, const char8* text, int length);
    static void onComment(void* userData, const char8* text);

    XML_ParserStruct* parser = nullptr;
    IXmlHandler* handler = nullptr;
    // Where the stream stood when the document began: expat counts bytes from there.
    int64 streamStart = -1;
    // Whether the buffer a suspended parse stopped in was the last one.
    bool suspendedInFinal = false;
};
