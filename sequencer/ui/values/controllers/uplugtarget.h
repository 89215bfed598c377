// `UPlugTarget`: the adapter that makes an outside plug target (an `IValuePlugTarget`, optionally
// with `IValueEditNotify`) the controller of a value. The value's edit report reaches the target's
// valueEdited with the value's plug interface and tag; the value's "BeginEdit"/"EndEdit" messages
// reach the target's beginEdit/endEdit.
//
// The value that binds a target owns its adapter (`IValuePlug::setTarget`); the adapter holds no
// reference on the outside target, whose owner unbinds it before it goes away. Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/foundation/messages/fmessage.h"

class UPlugTarget : public CmObject {
public:
    FOBJECT_TYPE(UPlugTarget, CmObject)

    // The message the adapter's receiver part answers with 1.
    static constexpr const char8* kIsPlugTarget = "IsPlugTarget";

    explicit UPlugTarget(FUnknown* target = nullptr) : target(target) {}
    UPlugTarget(const UPlugTarget& other) : CmObject(other), target(other.target) {}

    tresult queryInterface(const TUID& iid, void** obj) override;
    // An edit of a value: the target's valueEdited with the value's plug interface and tag.
    void notify(CmObject* sender, int32 message) override;
    // "BeginEdit" and "EndEdit" go to the target's edit brackets; both answer 1 in every case.
    int32 handleMessage(FMessage* message) override;
    CmObject* clone() const override { return new UPlugTarget(*this); }

    FUnknown* getTarget() const { return target; }

private:
    class ReceiverPart : public IMessageReceiver {
    public:
        explicit ReceiverPart(UPlugTarget* owner) : owner(owner) {}
        tresult queryInterface(const TUID& iid, void** obj) override {
            return owner->queryInterface(iid, obj);
        }
        uint32 addRef() override { return owner->addRef(); }
        uint32 release() override { return owner->release(); }
        // 1 for the message "IsPlugTarget", else 0.
        int32 notify(IMessageData* message) override;

    private:
        UPlugTarget* owner;
    };

    FUnknown* target;
    ReceiverPart receiverPart{this};
};
