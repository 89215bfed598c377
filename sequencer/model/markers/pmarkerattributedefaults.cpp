/*
 * Carries user attributes and column layouts between a project's table and the program defaults.
 * Attributes are matched by name and type, since their ids are numbered separately in each
 * project. A layout numbers its attribute columns by position, so on the way to the defaults it is
 * copied and the copy renumbered to the order of the default list. The list must therefore be in
 * the group before the layout is stored. A table without a layout gets a copy of the default one,
 * or builds one and shares it with the group.
 */
#include "sequencer/model/markers/pmarkerattributedefaults.h"

#include "sequencer/base/strings/translatedliteral.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/foundation/settings/fdefaults.h"
#include "sequencer/model/edit/commands/mmacrocommand.h"
#include "sequencer/model/markers/muserattributecommands.h"
#include "sequencer/model/markers/pmarkerattributedef.h"
#include "sequencer/model/markers/pmarkerattributesettings.h"
#include "sequencer/model/markers/pmarkerviewoptions.h"
#include "sequencer/ui/values/columns/ucolumn.h"
#include "sequencer/ui/values/columns/ucolumnlist.h"

#include <vector>

namespace {

TRANSLATED(kRestoreDefaultsTitle, MarkerAttributeDefaults::kRestoreTitle);

// The default entry at that index of the list as a definition, or null.
PMarkerAttributeDef* markerDefaultEntry(CmObject* entry) {
    // The class is checked before the cast; callers skip the null that a missing or foreign entry
    // gives.
    return entry && entry->isTypeOf("PMarkerAttributeDef") ? static_cast<PMarkerAttributeDef*>(entry)
                                                           : nullptr;
}

// Compares name and type, not the id: the same attribute may be "User:3" in one project and
// "User:5" in another. A default "Lens" of type text does not cover a "Lens" of type number.
bool markerDefaultsHold(const CmLinkedList& list, const PMarkerAttributeDef& definition) {
    for (int32 k = 0; k < list.count(); ++k) {
        const PMarkerAttributeDef* entry = markerDefaultEntry(list.at(k));
        if (entry && entry->matches(definition.getName().text16(), definition.getType())) return true;
    }
    return false;
}

} // namespace

namespace MarkerAttributeDefaults {

FDefaults* getGroup() {
    FDefaultPool* pool = FDefaultPool::instance();
    return pool ? pool->getDefaults(kGroup, kGroupVersion, true) : nullptr;
}

CmLinkedList* findUserAttributeList(FDefaults* group) {
    CmObject* object = group ? group->getObject(kUserAttributeListKey, "CmLinkedList") : nullptr;
    return static_cast<CmLinkedList*>(object);
}

CmLinkedList* ensureUserAttributeList(FDefaults* group) {
    if (!group) return nullptr;
    if (CmLinkedList* list = findUserAttributeList(group)) return list;
    auto* list = new CmLinkedList();
    list->setOwnership(CmContainer::kSharing);
    // The group takes over the reference from new, so the pointer returned is borrowed from the
    // group's entry.
    group->setObject(kUserAttributeListKey, list);
    return list;
}

} // namespace MarkerAttributeDefaults

// Makes the user attributes match the default list. With defaults A and B and a table holding B
// and C, C is removed and A is added, while B keeps its id and its markers' values. Undoable
// changes are collected in one macro; otherwise the table changes at once, removed values are not
// recorded, and the macro stays empty and is not performed.
void PMarkerAttributeSettings::restoreDefaults(bool undoable) {
    FDefaults* group = MarkerAttributeDefaults::getGroup();
    CmLinkedList* list = MarkerAttributeDefaults::ensureUserAttributeList(group);
    if (!list) return;
    // The user attributes the defaults lack, by id, before anything changes.
    std::vector<String> missing;
    // Ids are noted rather than indices because each removal moves the later rows down, and they
    // are copied because the text belongs to a definition about to go.
    for (int32 i = kNumPredefined; i < getAttributeCount(false); ++i) {
        const PMarkerAttributeDef* definition = getDefinition(i);
        if (!markerDefaultsHold(*list, *definition)) missing.emplace_back(definition->getIDString());
    }
    auto* macro = new MMacroCommand();
    for (String& id : missing) {
        if (undoable)
            macro->add(new MRemoveUserAttributeCommand(id.text8(), this));
        else
            removeUserAttribute(id.text8(), nullptr);
    }
    // The list may be this table's own definitions (after storeAsDefaults): its entries are read
    // before the table changes through them.
    for (int32 k = 0; k < list->count(); ++k) {
        const PMarkerAttributeDef* entry = markerDefaultEntry(list->at(k));
        // Predefined rows count too, so a default "Comment" of type text adds nothing. In the
        // undoable case the removals have not run yet, which does not matter: a row queued for
        // removal matches no entry of the list.
        if (!entry || hasAttribute(entry->getName().text16(), entry->getType())) continue;
        if (undoable)
            macro->add(new MAddUserAttributeCommand(entry->getName().text16(), entry->getType(), this));
        else
            addUserAttribute(entry->getName().text16(), entry->getType());
    }
    if (!macro->isEmpty()) MCommand::perform(macro, FTranslatedString::get(kRestoreDefaultsTitle), root);
    macro->release();
}

void PMarkerAttributeSettings::storeAsDefaults() {
    FDefaults* group = MarkerAttributeDefaults::getGroup();
    if (!group) return;
    auto* list = new CmLinkedList();
    // The table's own definitions go into the list, not copies, so it is set to sharing before the
    // first one is added.
    list->setOwnership(CmContainer::kSharing);
    for (int32 i = kNumPredefined; i < getAttributeCount(false); ++i) list->add(getDefinition(i));
    group->setObject(MarkerAttributeDefaults::kUserAttributeListKey, list);
    // Comes after the list is stored: fitToDefaultAttributes looks the list up in the group and
    // numbers the columns by it.
    storeDefaultColumns();
}

void PMarkerAttributeSettings::storeDefaultColumns() {
    if (!viewOptions) return;
    FDefaults* group = MarkerAttributeDefaults::getGroup();
    if (!group) return;
    // Fitting removes and renumbers columns, so it works on a copy and the project's own layout
    // keeps its ids.
    auto* copy = new PMarkerViewOptions(*viewOptions);
    copy->fitToDefaultAttributes(*this);
    group->setObject(MarkerAttributeDefaults::kDefaultColumnsKey, copy);
}

void PMarkerAttributeSettings::initViewOptions() {
    FDefaults* group = MarkerAttributeDefaults::getGroup();
    if (!group) return;
    if (CmObject* stored =
            group->getObject(MarkerAttributeDefaults::kDefaultColumnsKey, "PMarkerViewOptions")) {
        // The project gets its own copy, and attach then fits it to the rows of this table.
        setViewOptions(new PMarkerViewOptions(*static_cast<PMarkerViewOptions*>(stored)));
        viewOptions->attach(*this);
        return;
    }
    auto* options = new PMarkerViewOptions();
    options->buildDefaultColumns(*this);
    setViewOptions(options);
    // The project and the defaults share this layout until the group's entry is replaced.
    options->addRef();
    group->setObject(MarkerAttributeDefaults::kDefaultColumnsKey, options);
}

// Renumbers the attribute columns from table positions to default list positions. Say the table
// holds A, B, C at 27 to 29, with columns 34 to 36, and the list is B, A. B's column is noted for
// 34 and A's for 35, C's is removed, and only then are the new ids set. Setting 34 on B's column
// at once would leave two columns with that id while A's is still to be looked up.
void PMarkerViewOptions::fitToDefaultAttributes(PMarkerAttributeSettings& settings) {
    CmLinkedList* list = MarkerAttributeDefaults::findUserAttributeList(MarkerAttributeDefaults::getGroup());
    if (!list) return;
    // A column noted for the id it is to carry; the notes hold the column objects (with a
    // reference: a stored layout may name one column twice), so removing columns in between
    // does not disturb them.
    struct Note {
        UColumn* column;
        int32 id;
    };
    std::vector<Note> notes;
    struct Missing {
        const PMarkerAttributeDef* entry;
        int32 id;
    };
    std::vector<Missing> missing;
    const int32 firstDefaultId = kFirstAttributeColumn + PMarkerAttributeSettings::kNumPredefined;
    const int32 count = settings.getAttributeCount(false);
    for (int32 k = 0; k < list->count(); ++k) {
        const PMarkerAttributeDef* entry = markerDefaultEntry(list->at(k));
        if (!entry) continue;
        const int32 target = firstDefaultId + k;
        int32 found = -1;
        for (int32 j = PMarkerAttributeSettings::kNumPredefined; j < count && found < 0; ++j)
            if (settings.getDefinition(j)->matches(entry->getName().text16(), entry->getType())) found = j;
        if (found < 0) {
            missing.push_back({entry, target});
            continue;
        }
        for (UColumnList* columnList : {columns, detailsColumns}) {
            UColumn* column = columnList ? columnList->findColumn(kFirstAttributeColumn + found) : nullptr;
            bool noted = false;
            // Two equal entries in the list find the same column; the first target stands.
            for (const Note& note : notes) noted = noted || note.column == column;
            if (column && !noted) {
                column->addRef();
                notes.push_back({column, target});
            }
        }
    }
    // Runs from the last row down, so a removal that closes the gap in the ids cannot shift a
    // column still to be looked up.
    for (int32 j = count - 1; j >= PMarkerAttributeSettings::kNumPredefined; --j)
        if (!markerDefaultsHold(*list, *settings.getDefinition(j))) removeAttributeColumn(j);
    for (const Missing& entry : missing) {
        // An entry of unknown type gets a hidden column, as a new project's table gives it one,
        // so that the default layout keeps fitting the attributes a new project receives.
        const bool visible = entry.entry->getType() != PMarkerAttributeDef::kInvalid;
        for (UColumnList* columnList : {columns, detailsColumns}) {
            if (!columnList) continue;
            UColumn* column = columnList->addColumn(attributeColumnWidth(entry.entry->getType()),
                                                    entry.entry->getName().text16(), kAttributeMinWidth,
                                                    UColumnList::kUntranslated);
            if (!column) continue;
            // Uses the number addColumn gave; the id from the list is set in the last loop.
            columnList->setColumnVisible(column->getNumber(), visible);
            columnList->columnsChanged();
            column->addRef();
            notes.push_back({column, entry.id});
        }
    }
    // No lookup by id follows, so the ids may now change in any order. Each release matches the
    // reference taken with the note.
    for (const Note& note : notes) {
        note.column->setNumber(note.id);
        note.column->release();
    }
}
