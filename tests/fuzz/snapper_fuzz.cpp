// The snapper's stored mode read from outside (`PSnapper::restoreAttributes`, the editor's
// attribute tree): the input is read as an attribute tree in its binary form and restored into a
// snapper of a small editor.
//
// Properties: the mode stays one of the eight; a refused tree leaves the mode as it was; an
// accepted one is stored again and restores the same mode into a fresh snapper.
#include "sequencer/model/time/conversion/isnapperowner.h"
#include "sequencer/model/time/conversion/tsnapper.h"
#include "sequencer/ui/values/ustringlistvalue.h"
#include "tests/fuzz/archivedobjects.h"
#include "tests/fuzz/fuzzsupport.h"

namespace {

using fuzz::require;

class Editor : public ISnapperOwner {
public:
    bool isSnapOn() override { return true; }
    int32 timeToPixel(const TTime&) override { return 0; }
    void pixelToTime(int32, TTime& out) override { out.value = 0.0; }
    bool snapToScaleGrid(TTime&, int32) override { return false; }
    void setGridLinesShown(bool) override {}
    ISnapperTimeView* getCurrentTimeView() override { return nullptr; }
    int32 countViews() override { return 0; }
    ISnapperTimeView* getTimeView(int32) override { return nullptr; }
};

bool validMode(PSnapper& snapper) {
    const int32 value = snapper.getModeValue()->getValue();
    return value >= 0 && value < PSnapper::kModeCount && value == snapper.getMode();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FMemoryStream input;
    fuzz::fill(input, data, size);
    FAttributes* tree = fuzz::readAttributeTree(input);
    Editor editor;
    auto* snapper = new PSnapper(&editor);
    snapper->getModeValue()->getPlug()->setValueEdited(PSnapper::kEventsCursor);
    const bool accepted = snapper->restoreAttributes(*tree);
    require(validMode(*snapper));
    if (!accepted) require(snapper->getMode() == PSnapper::kEventsCursor);

    FAttributes stored;
    require(snapper->storeAttributes(stored));
    auto* again = new PSnapper(&editor);
    require(again->restoreAttributes(stored));
    require(again->getMode() == snapper->getMode());

    again->release();
    snapper->release();
    tree->release();
    return 0;
}
