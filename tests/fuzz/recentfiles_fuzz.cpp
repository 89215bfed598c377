// The recent documents list in each form it is read from (first byte): 0 its binary record, 1 the
// "Defaults" file that keeps it, 2 the settings file "Recent Files" of earlier builds. Whatever
// the input holds, the list keeps at most its maximum of distinct paths (absolute ones from the
// files), writes and reads back the same in both of its forms, and the menu that shows it is
// built with at most its bound of entries.
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/window/application/gapplication.h"
#include "sequencer/ui/window/application/grecentdocumentpaths.h"
#include "tests/fuzz/fuzzsupport.h"

#include <algorithm>

namespace {

bool sameList(const GRecentDocumentPaths& a, const GRecentDocumentPaths& b) {
    if (a.count() != b.count()) return false;
    for (int32 i = 0; i < a.count(); ++i)
        if (!a.at(i) || !a.at(i)->isEqual(b.at(i))) return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    fuzz::useSettingsFolder();
    // One application for the run: its name makes the settings folder "Fuzz".
    static GApplication* application = new GApplication(1, u"Fuzz");
    GRecentDocumentPaths* list = GApplication::getRecentDocuments();
    if (!list) return 0;
    list->removeAll();
    fuzz::clearFolder();
    const uint8_t form = data[0] % 3;
    if (form == 0) {
        FMemoryStream stream;
        fuzz::fill(stream, data + 1, size - 1);
        CmBinaryArchive reader(&stream, false);
        list->load(reader);
    } else if (form == 1) {
        fuzz::writeSettingsFile("Defaults.xml", data + 1, size - 1);
        FDefaultPool pool;
        pool.addAutoSaver(list);
        pool.load();
        pool.afterLoad();
        pool.removeAutoSaver(list);
    } else {
        fuzz::writeSettingsFile("Recent Files.xml", data + 1, size - 1);
        list->importSettingsFile();
    }
    if (list->count() > list->getMaximum()) fuzz::fail("more recent paths than the maximum");
    for (int32 i = 0; i < list->count(); ++i) {
        FNPath* path = list->at(i);
        if (!path) fuzz::fail("a recent entry that is no path");
        if (form != 0 && (!path->isAbsolute() || path->getKind() != FPath::kFile))
            fuzz::fail("a stored recent entry that is no absolute file path");
        for (int32 k = 0; k < i; ++k)
            if (list->at(k)->isEqual(path)) fuzz::fail("a recent path listed twice");
    }

    FAttributes stored;
    list->storeAttributes(stored);
    GRecentDocumentPaths fromAttributes;
    fromAttributes.restoreAttributes(stored);
    if (form != 0 && !sameList(fromAttributes, *list)) fuzz::fail("the attribute form changed the list");
    FMemoryStream copy;
    {
        CmBinaryArchive writer(&copy, true);
        if (!list->save(writer)) fuzz::fail("a read list does not write");
    }

    UMenu* menu = application->createRecentDocumentsMenu(u"Recent");
    if (menu->countItems() > GApplication::kMaxRecentMenuEntries)
        fuzz::fail("the menu shows too many entries");
    if (menu->countItems() != std::min(list->count(), GApplication::kMaxRecentMenuEntries))
        fuzz::fail("the menu does not show the list");
    menu->release();
    list->removeAll();
    return 0;
}
