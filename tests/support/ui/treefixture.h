// The fixture tree of the tree-view tests and its informer. Header only; main (test) thread.
//
//   Library                 root, a folder without data
//   ├─ Drums                folder (expanded)
//   │  ├─ kick              text object, the informer's icon (20 wide)
//   │  └─ snare             text object, no icon of its own (title at its indentation)
//   ├─ Keys                 folder (collapsed)
//   │  └─ piano             text object
//   ├─ Empty                folder without sub-entries
//   ├─ notes                text object whose icon the informer refuses (-1: no icon at all)
//   └─ readme               plain entry, read-only (not editable, no drops)
//
// Data objects are `CmString`s the fixture owns; the informer's titles are their texts. With
// columns on, the informer defines two: "Name" (id 0, 120 wide, the name column) and "Size"
// (id 1, 60 wide), and records the cells it is asked to draw.
#pragma once

#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/containers/cmstring.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/trees/gtree.h"
#include "sequencer/ui/trees/gtreeentry.h"
#include "sequencer/ui/trees/gtreeinformer.h"
#include "sequencer/ui/values/columns/ucolumnlist.h"

#include <set>
#include <vector>

class FixtureTreeInformer : public GTreeInformer {
public:
    static constexpr int32 kNameColumnWidth = 120;
    static constexpr int32 kSizeColumnWidth = 60;

    FixtureTreeInformer(GTree* tree, int32 flags) : GTreeInformer(tree, flags) {}
    ~FixtureTreeInformer() override {
        if (icon) icon->release();
    }

    const char16* getTitle(CmObject* object) override {
        return object && object->isTypeOf("CmString") ? static_cast<CmString*>(object)->getString().text16()
                                                      : nullptr;
    }
    bool isFolder(CmObject*, GTreeEntry*) override { return false; }
    int32 getObjectIcon(CmObject* object, bool, UBitmap*& out) override {
        if (iconed.count(object)) {
            out = icon;
            return 1;
        }
        return refused.count(object) ? -1 : 0;
    }
    bool getColumns(CmObject*, UColumnList& list, bool) override {
        if (!withColumns) return false;
        list.addColumn(kNameColumnWidth, u"Name", 20, UColumnList::kUntranslated);
        list.addColumn(kSizeColumnWidth, u"Size", 20, UColumnList::kUntranslated);
        return true;
    }
    bool canRename(CmObject* object) override { return object != nullptr; }
    bool drawCell(GTreeEntry* entry, UDrawPort&, const URect&, int32 column, int32) override {
        cells.push_back({entry, column});
        return true;
    }
    void selectionChanged(CmObject*, int32, CmObject*) override { selectionChanges++; }
    // Object entries are renamed by giving their text the new title, unless refused.
    bool renameEntry(GTreeEntry* entry, const char16* name) override {
        if (refuseRenames || !entry || !entry->getObject() || !entry->getObject()->isTypeOf("CmString"))
            return false;
        static_cast<CmString*>(entry->getObject())->setText16(name);
        // An informer that rebuilds its folder after a rename: the renamed entry leaves the tree.
        if (dropsRenamed && getTree()) getTree()->removeEntry(entry);
        return true;
    }
    // Anything may be dropped on a folder.
    bool canDrop(CmObject*, CmObject* target) override {
        return target && target->isTypeOf("GTreeEntry") && static_cast<GTreeEntry*>(target)->isExpandable();
    }
    bool onCellClick(GTreeEntry* entry, const URect&, int32 column, CmObject*, int32 kind) override {
        clicks.push_back({entry, column, kind});
        return takesClicks;
    }
    void mouseOver(GTreeEntry* entry, int32 row, int32 column) override {
        hovers.push_back({entry, row, column});
    }
    bool copyEntries(const std::vector<GTreeEntry*>& entries, GTreeEntry* target) override {
        copied.push_back({entries, target});
        return takesCopies;
    }

    struct Cell {
        GTreeEntry* entry;
        int32 column;
    };
    UBitmap* icon = new UBitmap(UPoint(16, 16), 0);
    std::set<CmObject*> iconed;
    std::set<CmObject*> refused;
    bool withColumns = false;
    std::vector<Cell> cells;
    int32 selectionChanges = 0;
    bool refuseRenames = false;
    bool dropsRenamed = false;
    struct Click {
        GTreeEntry* entry;
        int32 column;
        int32 kind;
    };
    std::vector<Click> clicks;
    bool takesClicks = false;
    struct Copy {
        std::vector<GTreeEntry*> entries;
        GTreeEntry* target;
    };
    std::vector<Copy> copied;
    struct Hover {
        GTreeEntry* entry;
        int32 row;
        int32 column;
    };
    std::vector<Hover> hovers;
    bool takesCopies = false;
};

// Builds the fixture tree with its informer (one reference each, released with the fixture).
class FixtureTree {
public:
    explicit FixtureTree(bool withColumns = false) {
        UpdateHandler::instance(true);
        tree = new GTree(u"Library", nullptr, GTree::kSharesObjects);
        informer = new FixtureTreeInformer(tree, 0);
        informer->withColumns = withColumns;
        root = tree->getRoot();
        drums = tree->addEntry(root, u"Drums", -1);
        kick = tree->addEntry(drums, text(u"kick"), nullptr, -1);
        snare = tree->addEntry(drums, text(u"snare"), nullptr, -1);
        keys = tree->addEntry(root, u"Keys", -1);
        piano = tree->addEntry(keys, text(u"piano"), nullptr, -1);
        empty = tree->addEntry(root, u"Empty", -1);
        notes = tree->addEntry(root, text(u"notes"), nullptr, -1);
        readme = tree->addEntry(root, u"readme", -1);
        readme->setFlag(GTreeEntry::kExpandable, false);
        readme->setFlag(GTreeEntry::kEditable, false);
        readme->setFlag(GTreeEntry::kAcceptsDrops, false);
        informer->iconed.insert(kick->getObject());
        informer->refused.insert(notes->getObject());
        tree->setExpanded(drums, true);
    }
    ~FixtureTree() {
        informer->release();
        tree->release();
        for (CmObject* object : made) object->release();
    }
    FixtureTree(const FixtureTree&) = delete;
    FixtureTree& operator=(const FixtureTree&) = delete;

    CmObject* text(const char16* value) {
        made.push_back(new CmString(value));
        return made.back();
    }
    // The tree's change as the tree commands announce it, delivered at once.
    void announceChange() {
        tree->notifyChangedLater(GTree::kChanged);
        UpdateHandler::instance(true)->deliverDeferedChanges(nullptr);
    }

    GTree* tree = nullptr;
    FixtureTreeInformer* informer = nullptr;
    GTreeEntry* root = nullptr;
    GTreeEntry* drums = nullptr;
    GTreeEntry* kick = nullptr;
    GTreeEntry* snare = nullptr;
    GTreeEntry* keys = nullptr;
    GTreeEntry* piano = nullptr;
    GTreeEntry* empty = nullptr;
    GTreeEntry* notes = nullptr;
    GTreeEntry* readme = nullptr;
    std::vector<CmObject*> made;
};
