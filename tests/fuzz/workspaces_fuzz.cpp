// The window manager's stored forms: the first byte chooses the form: the binary record (global
// layouts and options), the settings file "Window Layouts" (an XML document of root "Layouts")
// or a project's workspace tree ("ProjectLayouts", an XML document). Whatever reads leaves the
// active workspace and the current layout inside their lists, and writes a form that reads back
// with the same lists.
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/archives/fxmlrootarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/ui/window/application/uwindowlayout.h"
#include "sequencer/ui/window/application/uwindowmanager.h"
#include "tests/fuzz/fuzzsupport.h"

#include <algorithm>

namespace {

// The values are the remainders the first input byte can leave, so they must run from 0 without a
// gap: a byte of 7 gives 7 % 3 = 1, the settings form.
enum class WorkspaceForm : uint8 { kBinary = 0, kSettings = 1, kProjectTree = 2 };
// Must equal the number of forms above: a smaller count leaves the last form untested, a larger
// one sends the extra remainders to the project tree branch.
constexpr int32 kWorkspaceFormCount = 3;

// Compares addresses, not contents: a layout equal to a listed one but a separate object does not
// count as held.
bool holds(const UWindowManager::LayoutList& list, const UWindowLayout* layout) {
    return std::find(list.begin(), list.end(), layout) != list.end();
}

// A null active workspace or current layout passes, so a manager that read nothing is valid; only
// a pointer to something outside its list fails.
void checkReferences(const UWindowManager& manager) {
    if (manager.getActiveWorkspace() && !holds(manager.getWorkspaces(), manager.getActiveWorkspace()))
        fuzz::fail("the active workspace is not in the workspaces");
    if (manager.getCurrentLayout() && !holds(manager.getCurrentLayouts(), manager.getCurrentLayout()))
        fuzz::fail("the current layout is not in the current layouts");
}

// Names are compared position by position, so a changed order fails too. What the layouts hold
// besides their names is not looked at.
bool sameNames(const UWindowManager::LayoutList& a, const UWindowManager::LayoutList& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i]->getName().compare(b[i]->getName()) != 0) return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const auto form = static_cast<WorkspaceForm>(data[0] % kWorkspaceFormCount);
    FMemoryStream stream;
    fuzz::fill(stream, data + 1, size - 1);
    auto* manager = new UWindowManager;
    // The second manager takes only what the first one wrote, so matching lists must have come
    // through the stored form.
    auto* again = new UWindowManager;
    if (form == WorkspaceForm::kBinary) {
        bool read = false;
        {
            CmBinaryArchive reader(&stream, false);
            read = manager->load(reader);
        }
        // Checked even when the load failed: a record refused halfway must not leave a reference
        // outside its list either.
        checkReferences(*manager);
        FMemoryStream copy;
        bool written = false;
        if (read) {
            CmBinaryArchive writer(&copy, true);
            written = manager->save(writer);
        }
        // A save that refuses ends the round trip without a failure, but a record that was written
        // has to load.
        if (written) {
            copy.rewind();
            CmBinaryArchive reader(&copy, false);
            if (!again->load(reader)) fuzz::fail("a written record does not read back");
            if (!sameNames(manager->getGlobalLayouts(), again->getGlobalLayouts()))
                fuzz::fail("the global layouts changed on their way through");
        }
    } else if (form == WorkspaceForm::kSettings) {
        if (FXmlRootArchive::readObjectFromXml(&stream, UWindowManager::kSettingsRoot, manager)) {
            checkReferences(*manager);
            FAttributes tree;
            // This round trip goes through the attribute tree in memory; the XML text is only
            // read, not written again.
            manager->storeAttributes(tree);
            again->restoreAttributes(tree);
            if (!sameNames(manager->getGlobalLayouts(), again->getGlobalLayouts()))
                fuzz::fail("the settings changed on their way through");
            if (again->getFlags() != manager->getFlags())
                fuzz::fail("the options changed on their way through");
        }
    } else {
        auto* tree = new FAttributes;
        if (FXmlRootArchive::readObjectFromXml(&stream, "ProjectLayouts", tree) &&
            manager->restoreWorkspaces(*tree)) {
            checkReferences(*manager);
            FAttributes written;
            manager->storeWorkspaces(written);
            again->setAutoInstantiate(false);
            if (!again->restoreWorkspaces(written)) fuzz::fail("stored workspaces do not read back");
            checkReferences(*again);
            if (!sameNames(manager->getWorkspaces(), again->getWorkspaces()))
                fuzz::fail("the workspaces changed on their way through");
            // Each manager has its own layout objects, so the active workspace is compared by
            // index, not by pointer.
            if (again->getActiveWorkspaceIndex() != manager->getActiveWorkspaceIndex())
                fuzz::fail("the active workspace moved");
        }
        // Released whether or not the document read, since the tree is created before the attempt.
        tree->release();
    }
    again->release();
    manager->release();
    return 0;
}
