/*
 * Runs a drag that starts in this application. doDragDrop wraps the data source in a data object
 * and a drop source, and DragOfSource presents both to the platform's drag loop. The loop asks it
 * whether to go on and fetches the data in the form a target wants; the final effect becomes the
 * caller's result.
 */
#include "sequencer/win/window/oledropsource.h"

#include "sequencer/win/plat/dragdrop.h"
#include "sequencer/win/window/foreigndataobject.h"
#include "sequencer/win/window/qeltdataobject.h"

#include <map>
#include <new>

namespace {

// The drag loop's view of the data object and the drop source: the forms for other clients
// (converted on first request and kept), the data object for our own windows.
class DragOfSource final : public plat::DragSource {
public:
    // Holds plain references without counting them, so both objects must outlive the drag. The
    // list of forms is fixed here.
    DragOfSource(QeltDataObject& data, OleDropSource& dropSource)
        : data(data), dropSource(dropSource), forms(exportTargets(data, false)) {}

    const std::vector<std::string>& targets() const override { return forms; }
    bool getData(const std::string& target, std::vector<uint8>& out) const override {
        auto known = converted.find(target);
        if (known == converted.end()) {
            std::vector<uint8> bytes;
            // A failed conversion is not kept, so a later request tries again.
            if (!exportForm(data, target, bytes)) return false;
            known = converted.emplace(target, std::move(bytes)).first;
        }
        out = known->second;
        return true;
    }
    // The pointer is handed out without an added reference.
    FUnknown* localObject() const override { return static_cast<ole::IDataObject*>(&data); }
    Step queryContinue(bool escapePressed, uint32 keyState) override {
        const tresult answer = dropSource.QueryContinueDrag(escapePressed, keyState);
        if (answer == ole::DRAGDROP_S_CANCEL) return Step::Cancel;
        if (answer == ole::DRAGDROP_S_DROP) return Step::Drop;
        return Step::Continue;
    }

private:
    QeltDataObject& data;
    OleDropSource& dropSource;
    std::vector<std::string> forms;
    mutable std::map<std::string, std::vector<uint8>> converted;
};

} // namespace

tresult OleDropSource::queryInterface(const TUID& iid, void** obj) {
    if (iid == ole::IDropSource::iid) {
        addRef();
        *obj = static_cast<ole::IDropSource*>(this);
        return kResultOk;
    }
    return FObject::queryInterface(iid, obj);
}

// Escape wins over the buttons. With both buttons down, letting go of one continues the drag; the
// drop comes when neither is held.
tresult OleDropSource::QueryContinueDrag(bool escapePressed, uint32 keyState) {
    if (escapePressed) return ole::DRAGDROP_S_CANCEL;
    if (keyState & (ole::MK_LBUTTON | ole::MK_RBUTTON)) return ole::S_OK;
    return ole::DRAGDROP_S_DROP;
}

tresult OleDropSource::GiveFeedback(uint32) {
    return ole::DRAGDROP_S_USEDEFAULTCURSORS;
}

// Answers 0 when nothing was dropped, 1 for a move and 2 for a copy or link.
int32 doDragDrop(UView*, IDataSource* source, UBitmap* dragImage, const UPoint* imageOffset) {
    if (!source) return 0;
    auto* data = new (std::nothrow) QeltDataObject(source);
    auto* dropSource = new (std::nothrow) OleDropSource;
    int32 result = 0;
    if (data && dropSource) {
        data->setDragImage(dragImage, imageOffset);
        DragOfSource drag(*data, *dropSource);
        uint32 effect = ole::DROPEFFECT_NONE;
        const tresult answer = plat::doDragDrop(drag, ole::DROPEFFECT_COPY | ole::DROPEFFECT_MOVE, effect)
                                   ? ole::DRAGDROP_S_DROP
                                   : ole::DRAGDROP_S_CANCEL;
        if (answer == ole::DRAGDROP_S_DROP) {
            // Tested before the move, so an effect with both bits counts as a copy.
            if (effect & (ole::DROPEFFECT_COPY | ole::DROPEFFECT_LINK))
                result = 2;
            else if (effect & ole::DROPEFFECT_MOVE)
                result = 1;
        }
    }
    // Reached also when one allocation failed, so the other object is still released. The drag
    // that refers to both has already gone out of scope.
    if (dropSource) dropSource->release();
    if (data) data->release();
    return result;
}
