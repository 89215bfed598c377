// Seeds of the column list harness (columnlist_fuzz.cpp), written with the list's own writers: a
// list the user changed (moved, resized, hidden, sorted descending, a stretch column, a column
// with user attributes) in its own binary form, as an archived object and as an attribute tree;
// the older program's form of class version 0; and a stored arrangement of the four-column list
// the harness applies it to. The first byte is the harness's choice. Included by the seed
// generator, which passes its writer of one seed file, and by the harness.
#pragma once

#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/ui/values/columns/ucolumn.h"
#include "sequencer/ui/values/columns/ucolumnlist.h"
#include "tests/support/bytes.h"
#include "tests/support/ui/earliercolumnforms.h"

#include <string>

namespace columnlistseeds {

// The setup name the harness stores arrangements under.
constexpr const char8* kSetupName = "Fuzzed Column Setup";

// Four columns: movable, sortable and hideable but the last, which cannot be hidden.
inline UColumnList* fourColumns() {
    auto* list = new UColumnList(UColumnList::kMoveColumns | UColumnList::kSizeColumns |
                                 UColumnList::kSortColumns | UColumnList::kHideColumns);
    list->addColumn(60, u"Name", 20);
    list->addColumn(80, u"Size", 30);
    list->addColumn(100, u"Date", 40);
    list->addColumn(40, u"Kind", 40, UColumnList::kNotHideable);
    return list;
}

inline std::string withChoice(char choice, const std::string& bytes) {
    return std::string(1, choice) + bytes;
}

template <class Seed> void write(Seed seed) {
    UColumnList* list = fourColumns();
    list->addColumn(50, u"Rest", -1, UColumnList::kStretch);
    list->moveColumn(2, 0);
    list->setColumnWidth(1, 120);
    list->setColumnVisible(0, false);
    list->setSortingColumn(2);
    list->setFlags(list->getFlags() | UColumnList::kDescending);
    list->findColumn(3)->getAttributes().setInt("Kind", 2);
    {
        FMemoryStream stream;
        {
            CmBinaryArchive writer(&stream, true);
            list->save(writer);
        }
        seed("columnlist", "own-form", withChoice('\0', streamBytes(stream)));
    }
    {
        FMemoryStream stream;
        {
            CmBinaryArchive writer(&stream, true);
            writer.writeObject(list);
        }
        seed("columnlist", "archived-list", withChoice('\2', streamBytes(stream)));
    }
    {
        FAttributes tree;
        list->storeAttributes(tree);
        tree.convertObjectsForArchive();
        FMemoryStream stream;
        {
            CmBinaryArchive writer(&stream, true);
            tree.save(writer);
        }
        seed("columnlist", "list-tree", withChoice('\3', streamBytes(stream)));
    }
    seed("columnlist", "older-list",
         withChoice('\2', earlierColumnListBytes({{80, 20, u"Take", 0, true}, {60, 60, u"Length", 1, false}},
                                                 UColumnList::kSortColumns | UColumnList::kMoveColumns)));
    // The arrangement, as the header stores it when it goes.
    if (FDefaultPool* pool = FDefaultPool::instance()) {
        list->setSetupName(kSetupName);
        list->saveSetup();
        auto* stored =
            static_cast<FAttributes*>(pool->getObject(kSetupName, UColumnList::kSetupKey, "FAttributes", 0));
        if (stored) {
            FMemoryStream stream;
            {
                CmBinaryArchive writer(&stream, true);
                stored->save(writer);
            }
            seed("columnlist", "stored-setup", withChoice('\4', streamBytes(stream)));
        }
        pool->removeDefaults(kSetupName);
    }
    list->release();
}

} // namespace columnlistseeds
