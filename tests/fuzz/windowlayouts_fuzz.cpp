// The window layouts of project files and settings: the first byte chooses the form
// (tests/support/ui/windowlayoutbytes.h): a layout's binary form (versions 0 to 5, legacy blocks
// included), a legacy layout list ("WLay" of old project files), the flat record earlier project
// files stored, or the attribute form as an XML document. A layout that reads keeps its bounds,
// answers its states' frames, reads back once written (when its state trees write) with its
// structure and then unchanged, and goes through its attribute form with its states and z-order.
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

// Whether every state's attribute form reads back from its binary form on its own. A tree read
// from XML may hold an object of a class that is not registered (kept as its XML instance),
// which the binary form writes but cannot read again; that is the attribute trees' matter, so
// such a layout is not passed through the binary form here.
bool statesPassThroughBinary(UWindowLayout& layout) {
    for (int32 i = 0; i < layout.countStates(); ++i) {
        FAttributes tree;
        layout.getState(i)->storeAttributes(tree);
        FMemoryStream bytes;
        {
            CmBinaryArchive writer(&bytes, true);
            if (!tree.save(writer)) return false;
        }
        bytes.rewind();
        FAttributes again;
        CmBinaryArchive reader(&bytes, false);
        if (!again.load(reader)) return false;
    }
    return true;
}

// The layout written in its binary form and read back (one reference); null when a state tree
// does not write. Fails the run when what was written does not read.
UWindowLayout* passThroughBinary(UWindowLayout& layout) {
    FMemoryStream copy;
    {
        CmBinaryArchive writer(&copy, true);
        if (!layout.save(writer)) return nullptr;
    }
    copy.rewind();
    UWindowLayout* again = layout.isTypeOf("UWindowLayouts") ? new UWindowLayouts : new UWindowLayout;
    CmBinaryArchive reader(&copy, false);
    if (!again->load(reader)) fuzz::fail("a written layout does not read back");
    return again;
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
    // attribute trees' harness allows); such a layout is not written again. Texts of a state
    // tree may come back normalised by the text layer (a leading byte-order mark of a text read
    // from XML does not survive the binary form), so the first pass keeps the layout's own
    // structure and a second pass must give exactly what the first did.
    UWindowLayout* once = statesPassThroughBinary(*layout) ? passThroughBinary(*layout) : nullptr;
    if (once) {
        if (once->countStates() != layout->countStates() || once->getZOrder() != layout->getZOrder() ||
            once->getFlags() != layout->getFlags() || once->getName() != layout->getName() ||
            once->getScreenWidth() != layout->getScreenWidth() ||
            once->getScreenHeight() != layout->getScreenHeight())
            fuzz::fail("the layout changed on its way through");
        UWindowLayout* twice = passThroughBinary(*once);
        if (!twice) fuzz::fail("a layout read back does not write again");
        if (!twice->isEqual(once)) fuzz::fail("a second pass changed the layout");
        twice->release();
        once->release();
    }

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
