/*
 * Translates what a value tells its controller into calls on an outside target. Edits arrive
 * through notify and become valueEdited, while the begin and end messages arrive through
 * handleMessage and become beginEdit and endEdit. The message receiver part shares the adapter's
 * reference count and lets others ask whether a controller is such an adapter.
 */
#include "sequencer/ui/values/controllers/uplugtarget.h"

#include "sequencer/ui/values/uvalue.h"

tresult UPlugTarget::queryInterface(const TUID& id, void** obj) {
    if (id == IMessageReceiver::iid) {
        // The reference is counted on the adapter, because the receiver part forwards its own
        // addRef and release there.
        addRef();
        *obj = static_cast<IMessageReceiver*>(&receiverPart);
        return kResultOk;
    }
    return CmObject::queryInterface(id, obj);
}

int32 UPlugTarget::ReceiverPart::notify(IMessageData* message) {
    return message && message->isMessage(kIsPlugTarget) ? 1 : 0;
}

void UPlugTarget::notify(CmObject* sender, int32) {
    UValue* value = UValue::cast(sender);
    if (!value || !target) return;
    static_cast<IValuePlugTarget*>(target)->valueEdited(value->getPlug(), value->getTag());
}

int32 UPlugTarget::handleMessage(FMessage* message) {
    if (!message) return 0;
    const bool begin = message->isMessage(UValue::kBeginEditMessage);
    if (!begin && !message->isMessage(UValue::kEndEditMessage)) return 0;
    UValue* value = UValue::cast(message->getObject(UValue::kValueAttribute));
    // From here on the message counts as handled, even without a value, a target or an edit
    // interface on the target.
    if (!value || !target) return 1;
    void* part = nullptr;
    if (target->queryInterface(IValueEditNotify::iid, &part) != kResultOk || !part) return 1;
    auto* editNotify = static_cast<IValueEditNotify*>(part);
    if (begin)
        editNotify->beginEdit(value->getPlug());
    else
        editNotify->endEdit(value->getPlug());
    // Gives back the reference that the successful queryInterface added; the target pointer itself
    // stays uncounted.
    editNotify->release();
    return 1;
}
