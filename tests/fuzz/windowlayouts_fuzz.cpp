// The window layouts of project files and settings: the first byte chooses the form
// (tests/support/ui/windowlayoutbytes.h): a layout's binary form (versions 0 to 5, legacy blocks
// included), a legacy layout list ("WLay" of old project files), the flat record earlier project
// files stored, or the attribute form as an XML document. A layout that reads keeps its bounds,
// answers its states' frames, reads back the same once written (when its state trees write), and
// goes through its attribute form with its states and z-order.
#include "sequencer/base/values/frect.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/archives/fxmlrootarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/ui/window/application/uwindowlayout.h"
#include "sequencer/ui/window/application/uwindowmanager.h"
#include "tests/fuzz/fuzzsupport.h"
#include "tests/support/ui/windowlayoutbytes.h"

#include <string>

namespace {

using windowlayoutbytes::Form;

// The layout the input describes, with one reference; null when it does not read.
UWindowLayout* readLayout(Form form, FMemoryStream& stream) {
    if (form == Form::kXml) {
        auto* layout = new UWindowLayout;
        if (FXmlRootArchive::readObjectFromXml(&stream, windowlayoutbytes::kXmlRoot, layout)) return layout;
        layout->release();
        return nullptr;
    }
    CmBinaryArchive reader(&stream, false);
    if (form == Form::kLegacyList) return UWindowManager::instance()->readLegacyLayouts(reader);
    UWindowLayout* layout = form == Form::kFlat ? new UWindowLayouts : new UWindowLayout;
    const bool read = layout->load(reader);
    const int32 bound = form == Form::kFlat ? UWindowLayouts::kMaxEntries : UWindowLayout::kMaxStates;
    if (layout->countStates() > bound) fuzz::fail("more states than the bound");
    if (layout->getZOrder().size() > static_cast<size_t>(layout->countStates()))
        fuzz::fail("a z-order longer than the states");
    if (read) return layout;
    layout->release();
    return nullptr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const auto form = static_cast<Form>(data[0] % windowlayoutbytes::kFormCount);
    FMemoryStream stream;
    fuzz::fill(stream, data + 1, size - 1);
    UWindowLayout* layout = readLayout(form, stream);
    if (!layout) return 0;
    if (layout->getZOrder().size() > static_cast<size_t>(layout->countStates()))
        fuzz::fail("a z-order longer than the states");

    for (int32 i = 0; i < layout->countStates(); ++i) {
        FRect frame;
        std::string name;
        if (layout->getState(i)->getFrame(frame, name) && name != layout->getState(i)->getFactoryID())
            fuzz::fail("a frame names another factory");
    }

    // A state tree read from outside may hold values that its own writer refuses (as the
    // attribute trees' harness allows); such a layout is not written again.
    FMemoryStream copy;
    bool written = false;
    {
        CmBinaryArchive writer(&copy, true);
        written = layout->save(writer);
    }
    if (!written) {
        layout->release();
        return 0;
    }
    copy.rewind();
    UWindowLayout* again = layout->isTypeOf("UWindowLayouts") ? new UWindowLayouts : new UWindowLayout;
    {
        CmBinaryArchive reader(&copy, false);
        if (!again->load(reader)) fuzz::fail("a written layout does not read back");
    }
    if (!again->isEqual(layout)) fuzz::fail("the layout changed on its way through");
    again->release();

    FAttributes tree;
    layout->storeAttributes(tree);
    UWindowLayout fromTree;
    fromTree.restoreAttributes(tree);
    if (fromTree.countStates() != layout->countStates() || fromTree.getZOrder() != layout->getZOrder() ||
        fromTree.getName() != layout->getName())
        fuzz::fail("the attribute form lost a part of the layout");
    layout->release();
    return 0;
}
