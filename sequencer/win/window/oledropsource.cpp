#include "sequencer/win/window/oledropsource.h"

tresult OleDropSource::queryInterface(const TUID& iid, void** obj) {
    if (iid == ole::IDropSource::iid) {
        addRef();
        *obj = static_cast<ole::IDropSource*>(this);
        return kResultOk;
    }
    return FObject::queryInterface(iid, obj);
}

tresult OleDropSource::QueryContinueDrag(bool escapePressed, uint32 keyState) {
    if (escapePressed) return ole::DRAGDROP_S_CANCEL;
    if (keyState & (ole::MK_LBUTTON | ole::MK_RBUTTON)) return ole::S_OK;
    return ole::DRAGDROP_S_DROP;
}

tresult OleDropSource::GiveFeedback(uint32) {
    return ole::DRAGDROP_S_USEDEFAULTCURSORS;
}

int32 doDragDrop(UView*, IDataSource* source, UBitmap*, const UPoint*) {
    // The drag loop comes with the data object; until then nothing is dragged.
    if (!source) return 0;
    return 0;
}
