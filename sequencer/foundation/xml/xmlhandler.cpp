#include "sequencer/foundation/xml/xmlhandler.h"

#include "sequencer/base/objects/metaclass.h"

CMOBJECT_REGISTER(XmlHandler, CmObject, 0)

XmlHandler::XmlHandler() : stack(0, 10) {
    stack.setOwnership(CmContainer::kOwning);
}

XmlHandler::XmlHandler(const XmlHandler& other) : CmObject(other), IXmlHandler(), stack(other.stack) {}

tresult XmlHandler::queryInterface(const TUID& id, void** obj) {
    if (id == IXmlHandler::iid) {
        addRef();
        *obj = static_cast<IXmlHandler*>(this);
        return kResultOk;
    }
    return FObject::queryInterface(id, obj);
}

void XmlHandler::startElement(IXmlParser*, const char8*, const char8**) {}

void XmlHandler::endElement(IXmlParser*, const char8*) {}

void XmlHandler::characterData(IXmlParser*, const char8*, int32) {}

void XmlHandler::comment(IXmlParser*, const char8*) {}
