#include "sequencer/foundation/xml/fxmlreadercomponent.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/streams/fstreamcast.h"

namespace {

FUnknown* newReaderInterface() {
    return (new FXmlReaderComponent)->getInterface();
}

MetaClass readerById(nullptr, &newReaderInterface, &IXmlReader::iid, &CmObject::metaClass);
MetaClass readerByAlternativeId(nullptr, &newReaderInterface, &IXmlReader::kAlternativeIid,
                                &CmObject::metaClass);

} // namespace

FXmlReaderComponent::FXmlReaderComponent() : FXmlReader(nullptr) {}

tresult FXmlReaderComponent::queryInterface(const TUID& id, void** obj) {
    if (id == IXmlReader::iid || id == IXmlReader::kAlternativeIid || id == FUnknown::iid) {
        addRef();
        *obj = static_cast<IXmlReader*>(&face);
        return kResultOk;
    }
    return FObject::queryInterface(id, obj);
}

bool FXmlReaderComponent::startElement(const char8* name, CmContainer* attributes, bool empty,
                                       void* context) {
    if (!handler) return false;
    const int32 count = attributes ? attributes->count() : 0;
    if (count > kMaxForwardedAttributes) return false;
    const char8* names[kMaxForwardedAttributes];
    const char8* values[kMaxForwardedAttributes];
    for (int32 i = 0; i < count; i++) {
        auto* attribute = static_cast<FXmlAttribute*>(attributes->at(i));
        names[i] = attribute->name.text8();
        values[i] = attribute->value.text8();
    }
    return handler->elementStart(&face, name, count, names, values, empty, context);
}

bool FXmlReaderComponent::endElement(const char8* name, void* context) {
    return handler && handler->elementEnd(&face, name, context);
}

void FXmlReaderComponent::characterData(const char8* text, int64 length, void* context) {
    if (handler) handler->characterData(&face, text, static_cast<uint32>(length), context);
}

tresult FXmlReaderComponent::Face::attach(FUnknown* stream, IXmlReaderHandler* newHandler) {
    if (reader->attached) return kResultFalse;
    reader->attached = true;
    // The handler is kept even when the stream is refused: the one attach is used up.
    reader->handler = newHandler;
    FStream* input = stream ? castToFStream(stream) : nullptr;
    if (!input) return kInvalidArgument;
    reader->setStream(input);
    return kResultOk;
}

tresult FXmlReaderComponent::Face::parse(void* context) {
    if (!reader->handler) return kUnexpected;
    return reader->FXmlReader::parse(context) ? kResultOk : kResultFalse;
}

tresult FXmlReaderComponent::Face::setError(int32 reason) {
    if (!reader->handler) return kUnexpected;
    reader->FXmlReader::setError(reason == 1 ? kHandlerRefused : kMalformed);
    return kResultOk;
}

tresult FXmlReaderComponent::Face::getCurrentElementName(char8** name) {
    if (!name) return kInvalidArgument;
    *name = const_cast<char8*>(reader->getCurrentElement().text8());
    return kResultOk;
}

tresult FXmlReaderComponent::Face::setWhitespaceMode(bool keepBlanks) {
    const int32 flags = reader->getFlags();
    reader->setFlags(keepBlanks ? (flags | kKeepBlanks) : (flags & ~kKeepBlanks));
    return kResultOk;
}

tresult FXmlReaderComponent::Face::stopAtRootEnd() {
    reader->setFlags(reader->getFlags() | kStopAtRootEnd);
    return kResultOk;
}

tresult FXmlReaderComponent::Face::giveBackReadAhead() {
    reader->FXmlReader::giveBackReadAhead();
    return kResultOk;
}
