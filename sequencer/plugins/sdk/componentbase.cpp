#include "sequencer/plugins/sdk/componentbase.h"

#include "sequencer/plugins/sdk/pluxtext.h"

#include <cstring>

namespace Plux {

ComponentBase::~ComponentBase() {
    if (hostContext) hostContext->release();
    if (peer) peer->release();
}

tresult ComponentBase::queryInterface(const TUID& iid, void** obj) {
    PLUX_QUERY(iid, obj, IPluginBase)
    PLUX_QUERY(iid, obj, IPluxConnectionPoint)
    return FObject::queryInterface(iid, obj);
}

tresult ComponentBase::initialize(FUnknown* context) {
    if (hostContext) return kResultFalse;
    hostContext = context;
    if (hostContext) hostContext->addRef();
    return kResultOk;
}

tresult ComponentBase::terminate() {
    if (hostContext) {
        hostContext->release();
        hostContext = nullptr;
    }
    if (peer) {
        IPluxConnectionPoint* connected = peer;
        // The peer answers our disconnect by disconnecting from us too; keep it alive meanwhile.
        connected->addRef();
        connected->disconnect(static_cast<IPluxConnectionPoint*>(this));
        if (peer == connected) {
            peer = nullptr;
            connected->release();
        }
        connected->release();
    }
    return kResultOk;
}

tresult ComponentBase::connect(IPluxConnectionPoint* other) {
    if (!other) return kInvalidArgument;
    if (peer) return kResultFalse;
    peer = other;
    peer->addRef();
    return kResultOk;
}

tresult ComponentBase::disconnect(IPluxConnectionPoint* other) {
    if (!peer || other != peer) return kResultFalse;
    IPluxConnectionPoint* connected = peer;
    peer = nullptr;
    connected->release();
    return kResultOk;
}

tresult ComponentBase::notify(IPluxMessage* message) {
    return handleTextMessage(message);
}

tresult ComponentBase::receiveText(const char8*) {
    return kResultOk;
}

tresult ComponentBase::handleTextMessage(IPluxMessage* message) {
    if (!message) return kInvalidArgument;
    const char8* id = message->getMessageID();
    if (!id || std::strcmp(id, kTextMessageId) != 0) return kResultFalse;
    IPluxAttributeList* attributes = message->getAttributes();
    if (!attributes) return kResultFalse;
    // The buffer's whole size is announced in bytes: announcing 256 would let a host fill only
    // 127 units and cut every longer text, although the text may have up to 255 characters.
    char16 wide[256] = {};
    if (attributes->getString(kTextAttribute, wide, sizeof(wide)) != kResultOk) return kResultFalse;
    // Whatever the host wrote, the text ends inside the buffer.
    wide[255] = 0;
    char8 narrow[256];
    toCodePage(narrow, 256, wide);
    return receiveText(narrow);
}

IPluxMessage* ComponentBase::allocateMessage() {
    if (!hostContext) return nullptr;
    void* answer = nullptr;
    if (hostContext->queryInterface(IPluxHostApplication::iid, &answer) != kResultOk || !answer)
        return nullptr;
    auto* host = static_cast<IPluxHostApplication*>(answer);
    void* made = nullptr;
    tresult result = host->createInstance(IPluxMessage::iid, IPluxMessage::iid, &made);
    host->release();
    if (result != kResultOk || !made) return nullptr;
    return static_cast<IPluxMessage*>(made);
}

tresult ComponentBase::sendMessage(IPluxMessage* message) {
    if (!message || !peer) return kResultFalse;
    return peer->notify(message);
}

tresult ComponentBase::postTextMessage(const char8* text) {
    IPluxMessage* message = allocateMessage();
    if (!message) return kResultFalse;
    message->setMessageID(kTextMessageId);
    if (IPluxAttributeList* attributes = message->getAttributes())
        attributes->setString(kTextAttribute, widenBytes(text).c_str());
    tresult result = peer ? peer->notify(message) : kResultFalse;
    message->release();
    return result;
}

} // namespace Plux
