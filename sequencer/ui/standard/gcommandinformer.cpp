/*
 * Turns a command manager into tree rows: getSubObjects hands out the categories and then each
 * category's commands, getTitle names them, and drawCell paints the key texts and marks. The marks
 * are flags on the tree entries, not on the commands; onCellClick changes them through toggleMark
 * and drawCell reads them back. Column numbers tie getColumns, drawCell and onCellClick together,
 * so columns must be added in the order of the Column values. Key texts are looked up in the
 * manager at each drawing, so a changed binding shows at the next repaint.
 */
#include "sequencer/ui/standard/gcommandinformer.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/containers/cmcontainer.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/ui/commands/gcommand.h"
#include "sequencer/ui/commands/gcommandcategory.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "sequencer/ui/commands/gkeycommand.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"
#include "sequencer/ui/localization/ftranslator.h"
#include "sequencer/ui/trees/gtree.h"
#include "sequencer/ui/trees/gtreeentry.h"
#include "sequencer/ui/trees/gtreeiterator.h"
#include "sequencer/ui/values/columns/ucolumnlist.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/win/urect.h"

#include <memory>

CMOBJECT_REGISTER_ABSTRACT(GCommandInformer, GTreeInformer, 0)

GCommandInformer::GCommandInformer(GCommandManager* commandManager, GTree* tree, bool keysOnly)
    : GTreeInformer(tree, kCommandTreeFlags), manager(commandManager), onlyWithKeys(keysOnly) {}

String GCommandInformer::categoryTitle(const String& categoryName) {
    String wide(categoryName.text16());
    return String(FTranslator::instance()->translate(wide.text16()));
}

String GCommandInformer::getKeysText(const GCommand& command) const {
    String text;
    if (!manager) return text;
    CmLinkedList keys;
    if (!manager->findKeys(command.getCategory().text8(), command.getName().text8(), keys)) return text;
    // The user's language once its key names are filled (at start-up), English before.
    const bool localized = !UKeyCode::getLocalizedKeyName(UKeyCode::kBackspace).isEmpty();
    for (const CmLink* link = keys.getHead(); link; link = link->next) {
        // The separator goes in front of each key but the first, so a single key stands alone and
        // nothing trails the last one.
        if (link != keys.getHead()) text.append(String(kKeySeparator));
        String keyText;
        text.append(static_cast<GKeyCommand*>(link->object)->getKey().toString(keyText, localized));
    }
    return text;
}

const char16* GCommandInformer::getTitle(CmObject* object) {
    if (!object) return nullptr;
    if (object->isTypeOf("GCommandCategory"))
        return static_cast<GCommandCategory*>(object)->getTitle().text16();
    if (object->isTypeOf("GCommand")) return static_cast<GCommand*>(object)->getTitle().text16();
    return nullptr;
}

bool GCommandInformer::drawCell(GTreeEntry* entry, UDrawPort& port, const URect& cell, int32 column, int32) {
    if (!entry) return false;
    if (column == kKeysColumn) {
        CmObject* object = entry->getObject();
        // Category rows and the root have no keys of their own; the type test must also come
        // before the cast below.
        if (!object || !object->isTypeOf("GCommand")) return false;
        const String keys = getKeysText(*static_cast<GCommand*>(object));
        if (!keys.isEmpty()) {
            FRect box = cell.rect;
            box.left += kKeysInset;
            port.drawString(keys.text16(), URect(box), kKeysTextFlags, 0);
        }
        return true;
    }
    if (column == kStoreColumn) {
        if (entry->hasFlag(GTreeEntry::kMark)) {
            // Centres the mark by halving the spare height: a cell with top 100 and height 20
            // gives 100 + (20 - 8) / 2 = 106, so the mark runs from 106 to 114.
            const int32 top = cell.rect.top + (cell.rect.getHeight() - kMarkHeight) / 2;
            const URect mark(FRect(cell.rect.left, top, cell.rect.left + kMarkWidth, top + kMarkHeight));
            if (UScheme* scheme = UScheme::getDefaultScheme())
                scheme->drawCross(port, mark, UColor(UColor::getStandardColor(kMarkColour)));
        }
        return true;
    }
    return false;
}

bool GCommandInformer::getColumns(CmObject*, UColumnList& columns, bool) {
    // Emptying the list first keeps a repeated call, such as after the storage filter changes,
    // from adding the same columns twice.
    columns.removeAll();
    columns.setFlags(columns.getFlags() & ~UColumnList::kSizeColumns);
    columns.addColumn(kColumnWidth, u"Commands", kColumnMinWidth);
    columns.addColumn(kColumnWidth, u"Keys", kColumnMinWidth);
    // The optional column comes last, so leaving it out does not shift the numbers of the other
    // two.
    if (isStorageFilterOn()) columns.addColumn(-1, u"Store", kStoreMinWidth);
    return true;
}

void GCommandInformer::toggleMark(GTreeEntry* entry, bool wholeTree) {
    if (!entry) return;
    // The new state comes from the clicked entry alone and is then copied to the others, not
    // toggled in each. Clicking an unmarked category with two of its three commands marked
    // therefore marks all three. Entries above the clicked one are not adjusted unless the whole
    // tree is walked.
    const bool marked = !entry->hasFlag(GTreeEntry::kMark);
    entry->setFlag(GTreeEntry::kMark, marked);
    GTree* walked = entry->getTree();
    // An entry outside a tree has still had its own mark changed by now; only the walk is left
    // out.
    if (!walked) return;
    const int32 walk = GTreeIterator::kAllRecursive;
    GTreeIterator it = wholeTree ? GTreeIterator(walked, walk) : GTreeIterator(walked, entry, walk);
    while (!it.done())
        if (GTreeEntry* other = it.next(); other && other != entry) other->setFlag(GTreeEntry::kMark, marked);
}

bool GCommandInformer::onCellClick(GTreeEntry* entry, const URect&, int32 column, CmObject* view, int32) {
    if (column != kStoreColumn || !entry) return false;
    UController* ui = UController::instance();
    // Any modifier key widens the change to the whole tree; without a controller it stays with the
    // entry and those below it.
    toggleMark(entry, ui && ui->getModifiers() != 0);
    // The whole view is repainted, not just the clicked cell, because marks in other rows may have
    // changed too.
    if (view && view->isTypeOf("UView")) static_cast<UView*>(view)->invalidate();
    return true;
}

bool GCommandInformer::isFolder(CmObject* object, GTreeEntry*) {
    // The manager is recognised by identity, categories by type. The null test in front keeps a
    // null object from matching a null manager.
    return object && (object == manager || object->isTypeOf("GCommandCategory"));
}

int32 GCommandInformer::hasSubObjects(CmObject* object, bool) {
    // Folders answer -1 instead of a count, even a category whose commands would all be filtered
    // out.
    return isFolder(object, nullptr) ? -1 : 0;
}

bool GCommandInformer::getSubObjects(CmObject* object, CmContainer& objects, int32& options) {
    if (!object || !manager) return false;
    // Set before the object's kind is known, because both levels must keep the manager's order.
    options |= kKeepOrder;
    if (object == manager) {
        for (const CmLink* link = manager->categories.getHead(); link; link = link->next) {
            auto* category = static_cast<GCommandCategory*>(link->object);
            if (!category) continue;
            // Asks for keys anywhere in the category, so the filtered tree shows no category that
            // would open empty.
            if (onlyWithKeys && !manager->hasKeys(category->getName().text8())) continue;
            objects.add(category);
        }
        return true;
    }
    if (object->isTypeOf("GCommandCategory")) {
        auto* category = static_cast<GCommandCategory*>(object);
        for (int32 i = 0; i < category->countCommands(); ++i) {
            GCommand* command = category->getCommand(i);
            if (!command) continue;
            if (onlyWithKeys && !manager->hasKeys(command->getCategory().text8(), command->getName().text8()))
                continue;
            objects.add(command);
        }
        return true;
    }
    return false;
}
