#include "sequencer/win/plugview/uhostplugviewobsolete.h"
#include "sequencer/win/plugview/viewrectsize.h"

#include "sequencer/base/strings/codepage.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/win/window/uchildwindow.h"

// Widening the byte by sign extension would turn every character above 0x7F into a code unit of
// the U+FF80 block.
UKeyCode UHostPlugViewObsolete::keyFromByte(char8 key, int16 keyCode, int16 modifiers) {
    return UKeyCode(windows1252ToUnicode(static_cast<uint8>(key)), static_cast<uint8>(keyCode),
                    static_cast<uint8>(modifiers));
}

UHostPlugViewObsolete::UHostPlugViewObsolete(UView* view) : hosted(view) {}

UHostPlugViewObsolete::~UHostPlugViewObsolete() {
    hosted.remove();
    if (frame) frame->release();
}

UHostPlugViewObsolete* UHostPlugViewObsolete::fromUnknown(FUnknown* unknown) {
    CmObject* object = castToCmObject(unknown);
    if (!object || !FObject::classNameIs(object->getClassName(), "UHostPlugViewObsolete")) return nullptr;
    return static_cast<UHostPlugViewObsolete*>(object);
}

tresult UHostPlugViewObsolete::queryInterface(const TUID& iid, void** obj) {
    if (iid == IPluginEditorViewOld::iid || iid == IPluginEditorViewOld2::iid) {
        addRef();
        *obj = static_cast<IPluginEditorViewOld2*>(this);
        return kResultOk;
    }
    return CmObject::queryInterface(iid, obj);
}

UView* UHostPlugViewObsolete::takeView() {
    return hosted.takeView();
}

tresult UHostPlugViewObsolete::attached(void* parent) {
    return hosted.attach(parent, nullptr);
}

tresult UHostPlugViewObsolete::removed() {
    return hosted.remove();
}

tresult UHostPlugViewObsolete::onKeyDown(char8 key, int16 keyCode, int16 modifiers) {
    if (!hosted.window()) return kResultFalse;
    return hosted.window()->onKeyDown(keyFromByte(key, keyCode, modifiers)) ? kResultOk : kResultFalse;
}

tresult UHostPlugViewObsolete::onKeyUp(char8 key, int16 keyCode, int16 modifiers) {
    if (!hosted.window()) return kResultFalse;
    return hosted.window()->onKeyUp(keyFromByte(key, keyCode, modifiers)) ? kResultOk : kResultFalse;
}

tresult UHostPlugViewObsolete::onSize(ViewRect* newSize) {
    return hosted.setSize(newSize);
}

tresult UHostPlugViewObsolete::onFocus(bool state) {
    return hosted.setFocus(state);
}

tresult UHostPlugViewObsolete::getSize(ViewRect* size) {
    return hosted.getSize(size);
}

tresult UHostPlugViewObsolete::setFrame(IPluginEditorFrameOld* newFrame) {
    if (newFrame) newFrame->addRef();
    if (frame) frame->release();
    frame = newFrame;
    return kResultOk;
}
