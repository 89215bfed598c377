#include "sequencer/win/window/mscontrol.h"

namespace {
CmObject* objectOf(int64 userData) {
    if (!userData) return nullptr;
    return castToCmObject(reinterpret_cast<FUnknown*>(static_cast<intptr_t>(userData)));
}
} // namespace

MsControl* MsControl::fromUserData(int64 userData) {
    CmObject* object = objectOf(userData);
    return object && object->isTypeOf("MsControl") ? static_cast<MsControl*>(object) : nullptr;
}

MsControl* MsControl::cast(FUnknown* unknown) {
    CmObject* object = unknown ? castToCmObject(unknown) : nullptr;
    return object && object->isTypeOf("MsControl") ? static_cast<MsControl*>(object) : nullptr;
}
