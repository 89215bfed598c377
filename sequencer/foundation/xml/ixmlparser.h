// The plug-in interfaces of the standards-conforming XML parser: `IXmlParser`, which feeds a byte
// stream to the parser, and `IXmlHandler`, which receives its events.
//
// Texts given to a handler are UTF-8. Attribute lists are null-terminated arrays of name and
// value pointers (name, value, name, value, ..., null); character data comes in pieces that are
// not terminated. A handler is called on the thread that runs `parse` and may call `stop` or
// `suspend` on the parser it is given.
#pragma once

#include "sequencer/base/objects/fobject.h"

class IPluxStream;
class IStringResult;
class IXmlHandler;

class IXmlParser : public FUnknown {
public:
    // {F36C8ED3-9653-4BCC-B627-E1B84951078F}, also the class id of the parser component.
    static constexpr TUID iid = makeTUID(0xF36C8ED3, 0x96534BCC, 0xB627E1B8, 0x4951078F);

    // Keeps the handler with a reference (null allowed).
    virtual void setHandler(IXmlHandler* handler) = 0;
    // Parses the whole stream; true on success (also when other data follow the document).
    virtual bool parse(IPluxStream* stream) = 0;
    // Ends the parse for good.
    virtual void stop() = 0;
    // Suspends the parse so that `resume` can continue it.
    virtual bool suspend() = 0;
    virtual bool resume(IPluxStream* stream) = 0;
    // A fresh parser for another document.
    virtual bool reset(const char8* encoding) = 0;
    // Only before parsing starts.
    virtual bool setEncoding(const char8* encoding) = 0;
    // The parser's message and line; false when there is no error.
    virtual bool getErrorText(IStringResult* text) = 0;

protected:
    ~IXmlParser() = default;
};

class IXmlHandler : public FUnknown {
public:
    // {8BC2E9B8-9910-4B12-AB35-40EA0F9DD7E1}
    static constexpr TUID iid = makeTUID(0x8BC2E9B8, 0x99104B12, 0xAB3540EA, 0x0F9DD7E1);

    virtual void startElement(IXmlParser* parser, const char8* name, const char8** attributes) = 0;
    virtual void endElement(IXmlParser* parser, const char8* name) = 0;
    virtual void characterData(IXmlParser* parser, const char8* text, int32 length) = 0;
    virtual void comment(IXmlParser* parser, const char8* text) = 0;

protected:
    ~IXmlHandler() = default;
};
