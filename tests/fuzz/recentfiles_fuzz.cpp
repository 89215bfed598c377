// The recent-projects list: the input is the settings file "Recent Files" the application reads at
// start. Whatever it holds, the list keeps at most its bound of absolute, distinct paths, and the
// menu that shows it is built.
#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/window/application/gapplication.h"
#include "tests/fuzz/fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::useSettingsFolder();
    // One application for the run: its name makes the settings folder "Fuzz".
    static GApplication* application = new GApplication(1, u"Fuzz");
    fuzz::clearFolder();
    fuzz::writeSettingsFile("Recent Files.xml", data, size);
    application->setStoreRecentPaths(false);
    application->clearRecentPaths();
    application->restoreRecentPaths();
    const CmLinkedList& list = application->getRecentDocuments();
    if (list.count() > GApplication::kMaxRecentPaths) fuzz::fail("more recent paths than the bound");
    for (int32 i = 0; i < list.count(); ++i) {
        FNPath* path = castToFNPath(list.at(i));
        if (!path || !path->isAbsolute()) fuzz::fail("a recent entry that is no absolute path");
        for (int32 k = 0; k < i; ++k)
            if (list.at(k)->isEqual(path)) fuzz::fail("a recent path listed twice");
    }
    UMenu* menu = application->createRecentProjectsMenu();
    if (menu->countItems() != list.count()) fuzz::fail("the menu does not show the list");
    menu->release();
    return 0;
}
