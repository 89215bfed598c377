// `XmlHandler`: the base of handlers for the standards-conforming XML parser (`FXmlParser2`). It
// answers every event with nothing, so a reader of a particular format overrides only what it
// needs, and it keeps a stack of the objects under construction, newest first.
//
// The stack owns its entries. Reference counted; used on the thread that runs the parse.
#pragma once

#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/xml/ixmlparser.h"

class XmlHandler : public CmObject, public IXmlHandler {
public:
    CMOBJECT_CLASS(XmlHandler, CmObject)

    XmlHandler();
    XmlHandler(const XmlHandler& other);

    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    CmObject* clone() const override { return new XmlHandler(*this); }

    void startElement(IXmlParser* parser, const char8* name, const char8** attributes) override;
    void endElement(IXmlParser* parser, const char8* name) override;
    void characterData(IXmlParser* parser, const char8* text, int32 length) override;
    void comment(IXmlParser* parser, const char8* text) override;

    // Takes over the caller's reference.
    bool push(CmObject* object) { return stack.insertAt(0, object); }
    // The newest entry, null when there is none; no reference added.
    CmObject* top() const { return stack.count() > 0 ? stack.at(0) : nullptr; }
    // Removes the newest entry and releases it.
    bool pop() { return stack.removeAtIndex(0); }
    int32 depth() const { return stack.count(); }

protected:
    CmArray stack;
};
