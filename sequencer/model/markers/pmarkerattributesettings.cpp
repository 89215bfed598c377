/*
 * Keeps a project's marker attributes as one array: the 27 predefined rows first, then the user
 * rows. Markers file values under a row's id string, while columns are found by the row's index
 * plus a fixed offset, so adding or removing a row changes the definitions and the layout
 * together. The table hangs on the project root, where forRoot finds or makes it, and markers ask
 * it for the type in which to read a value. Loading replaces the user rows and then attaches a
 * layout to the rows now present.
 */
#include "sequencer/model/markers/pmarkerattributesettings.h"

#include "sequencer/base/containers/tarray.h"
#include "sequencer/base/containers/tlinkedlist.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/translatedliteral.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/attributes/fattributevalue.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/streams/fstream.h"
#include "sequencer/model/edit/events/ieventobject.h"
#include "sequencer/model/edit/nodes/mdatanode.h"
#include "sequencer/model/markers/mmarkerevent.h"
#include "sequencer/model/markers/mmarkertrackevent.h"
#include "sequencer/model/markers/mmarkertracklookup.h"
#include "sequencer/model/markers/muserattributecommands.h"
#include "sequencer/model/markers/pmarkerattributedef.h"
#include "sequencer/model/markers/pmarkerviewoptions.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/ui/values/columns/ucolumn.h"
#include "sequencer/ui/values/columns/ucolumnlist.h"

#include <cstring>
#include <vector>

// Version 1 is stored as an attribute tree; load passes version 0 to loadOldForm.
CMOBJECT_REGISTER(PMarkerAttributeSettings, CmObject, 1)

namespace {

// The predefined rows in table order: key, English name, type. The category follows from the
// index (markerAttributeCategoryEnds).
#define MARKER_ATTRIBUTE_ROWS(X)                                                                             \
    X("STR_MAComment", "Comment", kText)                                                                     \
    X("STR_MAScriptNote", "Script Note", kText)                                                              \
    X("STR_MASceneNo", "Scene No.", kText)                                                                   \
    X("STR_MASceneLocalization", "Scene Localization", kText)                                                \
    X("STR_MAReel", "Reel", kText)                                                                           \
    X("BOL_MARecDone", "Rec Done", kYesNo)                                                                   \
    X("STR_MATakeNo", "Take No.", kText)                                                                     \
    X("STR_MACharacter", "Character", kText)                                                                 \
    X("STR_MAActorsName", "Actor's Name", kText)                                                             \
    X("STR_MADialog", "Dialog", kText)                                                                       \
    X("STR_MADialogTranslation1", "Dialog Translation 1", kText)                                             \
    X("STR_MADialogTranslation2", "Dialog Translation 2", kText)                                             \
    X("STR_MASheetId", "Sheet ID", kText)                                                                    \
    X("STR_MAQuality", "Quality", kText)                                                                     \
    X("BOL_MADeNoiseReq", "Denoise Required", kYesNo)                                                        \
    X("BOL_MAADRReq", "ADR Required", kYesNo)                                                                \
    X("STR_MAFoleyCategory", "Foley Category", kText)                                                        \
    X("STR_MAShoeType", "Shoe Type", kText)                                                                  \
    X("STR_MASurfacetype", "Surface Type", kText)                                                            \
    X("STR_MAClothType", "Cloth Type", kText)                                                                \
    X("STR_MAPropType", "Prop Type", kText)                                                                  \
    X("STR_MAGender", "Gender", kText)                                                                       \
    X("STR_MASFXCategory", "SFX Category", kText)                                                            \
    X("BOL_MAReplacementOfPFX", "Replacement of PFX", kYesNo)                                                \
    X("BOL_MAadditionToPFX", "Addition to PFX", kYesNo)                                                      \
    X("BOL_MAMETrackOnly", "M&E Track only", kYesNo)                                                         \
    X("STR_MABGCategory", "BG Category", kText)

// The names are kept apart in markerAttributeTitles. Both arrays expand the same row list, so one
// index fits both.
struct MarkerAttributeRow {
    const char8* key;
    int32 type;
};

#define MARKER_ATTRIBUTE_ROW(key, name, type) {key, PMarkerAttributeDef::type},
constexpr MarkerAttributeRow kMarkerAttributeRows[] = {MARKER_ATTRIBUTE_ROWS(MARKER_ATTRIBUTE_ROW)};
#undef MARKER_ATTRIBUTE_ROW
// Adding or dropping a row without changing kNumPredefined stops the build. The constant is also
// the index of the first user attribute; markerAttributeCategoryEnds is not covered by this check
// and has to be adjusted by hand.
static_assert(sizeof(kMarkerAttributeRows) / sizeof(kMarkerAttributeRows[0]) ==
              PMarkerAttributeSettings::kNumPredefined);

// The English names, registered as translatable texts; each key is also the row's name.
#define MARKER_ATTRIBUTE_TITLE(key, name, type) {WideLiteralCache::instance()->wideString(name), nullptr},
FTranslatedString markerAttributeTitles[] = {MARKER_ATTRIBUTE_ROWS(MARKER_ATTRIBUTE_TITLE)};
#undef MARKER_ATTRIBUTE_TITLE
#undef MARKER_ATTRIBUTE_ROWS

// The first index past each category 0 to 5; index 27 on is "User Defined".
constexpr int32 markerAttributeCategoryEnds[] = {6, 13, 16, 22, 26, 27};

// Indexed by category number, so the order must follow markerAttributeCategoryEnds, with the user
// category last.
FTranslatedString markerCategoryTitles[] = {
    {WideLiteralCache::instance()->wideString("General"), nullptr},
    {WideLiteralCache::instance()->wideString("ADR"), nullptr},
    {WideLiteralCache::instance()->wideString("Dialog Spotting"), nullptr},
    {WideLiteralCache::instance()->wideString("Foley"), nullptr},
    {WideLiteralCache::instance()->wideString("SFX"), nullptr},
    {WideLiteralCache::instance()->wideString("Background"), nullptr},
    {WideLiteralCache::instance()->wideString("User Defined"), nullptr},
};

TRANSLATED(kTypeTextTitle, "Text");
TRANSLATED(kTypeNumberTitle, "Number");
TRANSLATED(kTypeYesNoTitle, "Yes/No");
TRANSLATED(kTypeInvalidTitle, "Invalid");

// The smallest stored definition of the older binary form: its type and two empty strings.
constexpr int64 kSmallestStoredDefinition = 12;

// The range check lets callers pass the -1 of a failed search and get null. The cast is unchecked,
// so nothing but PMarkerAttributeDef objects may enter the array; restoreAttributes tests the
// class of what it reads for this reason.
PMarkerAttributeDef* markerDefinitionAt(const CmArray* definitions, int32 index) {
    return index >= 0 && index < definitions->count()
               ? static_cast<PMarkerAttributeDef*>(definitions->at(index))
               : nullptr;
}

// Every marker on the marker tracks of the root's track list, in track and then time order (a
// hidden track the root holds outside the list is not among them).
void collectMarkersForAttributes(MRoot* root, std::vector<MMarkerEvent*>& markers) {
    TLinkedList<MMarkerTrackEvent*> tracks;
    collectMarkerTracks(root, tracks);
    for (int32 t = 0; t < tracks.total(); ++t) {
        MDataNode* node = tracks.at(t)->getDataNode();
        if (!node) continue;
        for (int32 index = 0; index < node->getEventCount(); ++index) {
            // Events that are not markers give null and are left out. The vector takes no
            // references, so the markers must stay alive while it is used.
            if (MMarkerEvent* marker = castToMarker(node->getEventAt(index))) markers.push_back(marker);
        }
    }
}

// Markers read their user values in the type the project's table gives the key.
int32 markerUserAttributeType(MRoot* root, const char8* key) {
    // forRoot makes a missing table, so reading a marker's value can add one to the project.
    PMarkerAttributeSettings* settings = PMarkerAttributeSettings::forRoot(root);
    return settings ? settings->getType(key) : PMarkerAttributeDef::kInvalid;
}

// The variable exists for its initializer, which installs the lookup during static initialization.
const bool markerUserAttributeTypesInstalled = [] {
    MMarkerEvent::setUserAttributeTypeLookup(&markerUserAttributeType);
    return true;
}();

} // namespace

// The order matters. The predefined rows must take indices 0 to 26, the default attributes follow
// from 27 on, and the layout comes last so that it is built for or attached to the full set of
// rows. No user rows exist yet, so restoreDefaults only adds here, and without undo.
PMarkerAttributeSettings::PMarkerAttributeSettings(MRoot* root)
    : definitions(new CmArray(0, 10)), root(root) {
    definitions->setOwnership(CmContainer::kOwning);
    addPredefined();
    restoreDefaults(false);
    initViewOptions();
}

// Definitions are copied one by one, but the layout is the same object for both tables. It needs a
// reference of its own here because each table releases it when destroyed.
PMarkerAttributeSettings::PMarkerAttributeSettings(const PMarkerAttributeSettings& other)
    : CmObject(other), definitions(new CmArray(0, 10)), viewOptions(other.viewOptions),
      lastUserID(other.lastUserID), root(other.root) {
    definitions->setOwnership(CmContainer::kOwning);
    for (int32 i = 0; i < other.definitions->count(); ++i)
        definitions->add(new PMarkerAttributeDef(*markerDefinitionAt(other.definitions, i)));
    if (viewOptions) viewOptions->addRef();
}

PMarkerAttributeSettings::~PMarkerAttributeSettings() {
    // Stores this table's layout as the default one. It needs both the layout and the definitions,
    // so it comes before either is released.
    storeDefaultColumns();
    setViewOptions(nullptr);
    definitions->release();
}

tresult PMarkerAttributeSettings::queryInterface(const TUID& id, void** obj) {
    if (id == IMarkerAttributeTable::iid) {
        // This reference belongs to the caller, who has to release it.
        addRef();
        *obj = static_cast<IMarkerAttributeTable*>(this);
        return kResultOk;
    }
    return CmObject::queryInterface(id, obj);
}

// Expects an empty array, so that row i lands at index i. The first row gets the id
// "User:STR_MAComment" and the English name "Comment"; since the stored name is not translated,
// comparing by name works the same in any interface language.
void PMarkerAttributeSettings::addPredefined() {
    for (int32 i = 0; i < kNumPredefined; ++i) {
        const MarkerAttributeRow& row = kMarkerAttributeRows[i];
        definitions->add(new PMarkerAttributeDef(markerAttributeTitles[i].key, row.type, row.key));
    }
}

// Finds the root's table or makes one. An entry may hold the table as an object or as an
// interface, and both are tried; an entry of another class is treated as missing and a new table
// is set under the same id. The pointer returned is borrowed from the root.
PMarkerAttributeSettings* PMarkerAttributeSettings::forRoot(MRoot* root) {
    if (!root) return nullptr;
    if (const FIntIDAttribute* entry = root->findAttribute(kRootAttributeId)) {
        CmObject* object = entry->getObject();
        if (!object) object = castToCmObject(entry->getInterface());
        // The entry comes from the project file: only a table counts.
        if (object && object->isTypeOf("PMarkerAttributeSettings")) {
            auto* settings = static_cast<PMarkerAttributeSettings*>(object);
            // A table that does not know its root yet gets it here; without one,
            // removeUserAttribute cannot reach the markers.
            if (!settings->root) settings->root = root;
            return settings;
        }
    }
    auto* settings = new PMarkerAttributeSettings(root);
    // On success the root takes over the reference from new; on failure it is released here and
    // the caller gets null.
    if (!root->setAttributeObjectByKind(kRootAttributeId, settings, EventAttributes::kOwnedObject)) {
        settings->release();
        return nullptr;
    }
    return settings;
}

// The predefined rows are never removed, so the difference is the number of user rows: 29 rows
// give 2.
int32 PMarkerAttributeSettings::getAttributeCount(bool userOnly) const {
    return definitions->count() - (userOnly ? kNumPredefined : 0);
}

PMarkerAttributeDef* PMarkerAttributeSettings::getDefinition(int32 index) const {
    return markerDefinitionAt(definitions, index);
}

const char8* PMarkerAttributeSettings::getIDString(int32 index, bool userOnly) const {
    // Tested before the shift: with userOnly, -1 would become 26 and name the last predefined row.
    if (index < 0) return nullptr;
    const PMarkerAttributeDef* definition = getDefinition(userOnly ? index + kNumPredefined : index);
    return definition ? definition->getIDString().text8() : nullptr;
}

// The text returned lies in the definition and goes with it, so a caller that removes the
// attribute must copy it first.
const char8* PMarkerAttributeSettings::findIDString(const char16* name, int32 type, bool userOnly) const {
    if (!name) return nullptr;
    for (int32 i = userOnly ? kNumPredefined : 0; i < definitions->count(); ++i) {
        const PMarkerAttributeDef* definition = getDefinition(i);
        if (definition->matches(name, type)) return definition->getIDString().text8();
    }
    return nullptr;
}

// With userOnly only the start of the search changes. The index returned still counts from the
// start of the table, so the first user attribute gives 27, unlike the index getIDString takes
// with userOnly.
int32 PMarkerAttributeSettings::indexOfIDString(const char8* idString, bool userOnly) const {
    if (!idString) return -1;
    for (int32 i = userOnly ? kNumPredefined : 0; i < definitions->count(); ++i)
        if (std::strcmp(getDefinition(i)->getIDString().text8(), idString) == 0) return i;
    return -1;
}

PMarkerAttributeDef* PMarkerAttributeSettings::findDefinition(const char8* idString, bool userOnly) const {
    return getDefinition(indexOfIDString(idString, userOnly));
}

// Gives the stored name, which is the English one for a predefined attribute; getTitle gives the
// translated one.
const char16* PMarkerAttributeSettings::getName(const char8* idString) const {
    const PMarkerAttributeDef* definition = findDefinition(idString, false);
    return definition ? definition->getName().text16() : nullptr;
}

// kInvalid can mean an unknown id as well as an attribute whose own type is kInvalid.
int32 PMarkerAttributeSettings::getType(const char8* idString) const {
    const PMarkerAttributeDef* definition = findDefinition(idString, false);
    return definition ? definition->getType() : PMarkerAttributeDef::kInvalid;
}

// Name and type together identify an attribute, so the same name may occur once under each type.
// Predefined rows are searched too, which keeps users from adding a second text "Comment".
bool PMarkerAttributeSettings::hasAttribute(const char16* name, int32 type) const {
    return findIDString(name, type, false) != nullptr;
}

// Returns the new id, or null when the name is null or the pair of name and type exists. Removing
// an attribute does not lower lastUserID, so its number is not handed out again to an attribute
// that would pick up old values.
const char8* PMarkerAttributeSettings::addUserAttribute(const char16* name, int32 type) {
    if (!name || hasAttribute(name, type)) return nullptr;
    // A project file may carry a LastUserID below the numbers it uses: a number that is taken is
    // skipped, so no id ever names two attributes.
    PMarkerAttributeDef* definition = nullptr;
    // With lastUserID at 2 and "User:3" and "User:4" taken, two candidates are released and the
    // new attribute becomes "User:5".
    do {
        if (definition) definition->release();
        ++lastUserID;
        definition = new PMarkerAttributeDef(name, type, lastUserID);
    } while (indexOfIDString(definition->getIDString().text8(), false) >= 0);
    definitions->add(definition);
    // The definition and its column are added together, so that the column id stays the row's
    // index plus kFirstAttributeColumn.
    if (viewOptions) viewOptions->addAttributeColumn(name, type);
    return definition->getIDString().text8();
}

// Goes from the back so that removals do not shift rows still to be visited. Layout and marker
// values are not touched; both callers attach a layout after reading the new rows.
void PMarkerAttributeSettings::removeUserDefinitions() {
    for (int32 i = definitions->count() - 1; i >= kNumPredefined; --i) definitions->removeAtIndex(i);
}

// Takes the first category whose end lies above the index: 14 is not below 6 or 13 but is below
// 16, so it is category 2. From 27 on no end fits and the row is user defined.
int32 PMarkerAttributeSettings::getCategoryOf(int32 index) const {
    if (index < 0 || index >= definitions->count()) return -1;
    for (int32 category = 0; category < kUserDefined; ++category)
        if (index < markerAttributeCategoryEnds[category]) return category;
    return kUserDefined;
}

// The English text, for uses that must not depend on the interface language; getCategoryTitle
// translates it.
const char16* PMarkerAttributeSettings::categoryName(int32 category) {
    return category >= 0 && category < kCategoryCount ? markerCategoryTitles[category].key : nullptr;
}

const char16* PMarkerAttributeSettings::getTypeTitle(int32 type) {
    switch (type) {
    case PMarkerAttributeDef::kText:
        return FTranslatedString::get(kTypeTextTitle);
    case PMarkerAttributeDef::kNumber:
        return FTranslatedString::get(kTypeNumberTitle);
    case PMarkerAttributeDef::kYesNo:
        return FTranslatedString::get(kTypeYesNoTitle);
    case PMarkerAttributeDef::kInvalid:
        return FTranslatedString::get(kTypeInvalidTitle);
    // A number outside the enumeration has no title, while kInvalid has one of its own.
    default:
        return nullptr;
    }
}

int32 PMarkerAttributeSettings::getCount() {
    return definitions->count();
}

int32 PMarkerAttributeSettings::getType(int32 index) {
    const PMarkerAttributeDef* definition = getDefinition(index);
    return definition ? definition->getType() : PMarkerAttributeDef::kInvalid;
}

const char16* PMarkerAttributeSettings::getTitle(int32 index) {
    const PMarkerAttributeDef* definition = getDefinition(index);
    if (!definition) return nullptr;
    // User names are shown as typed. The title array also covers only the predefined rows, so a
    // larger index must not reach it.
    if (index >= kNumPredefined) return definition->getName().text16();
    return FTranslatedString::get(markerAttributeTitles[index]);
}

// Leaves out "User Defined" while there are no user rows, which works because it is the last
// category.
int32 PMarkerAttributeSettings::getCategoryCount() {
    return getAttributeCount(true) > 0 ? kCategoryCount : kCategoryCount - 1;
}

const char16* PMarkerAttributeSettings::getCategoryTitle(int32 category) {
    return category >= 0 && category < kCategoryCount ? FTranslatedString::get(markerCategoryTitles[category])
                                                      : nullptr;
}

// ---- editing the user attributes ----

bool PMarkerAttributeSettings::removeUserAttribute(const char8* idString,
                                                   MRemoveUserAttributeCommand* recorder) {
    if (!idString || getAttributeCount(true) <= 0) return false;
    // Searches the user rows only, so the id of a predefined attribute is refused.
    const int32 index = indexOfIDString(idString, true);
    if (index < 0) return false;
    // The id lives in the definition: keep a copy while the markers lose their values.
    const String id(idString);
    // The markers lose their values before the definition goes. Without a root only the table and
    // its layout change.
    if (root) {
        std::vector<MMarkerEvent*> markers;
        collectMarkersForAttributes(root, markers);
        for (MMarkerEvent* marker : markers) {
            IEventObject* attributes = queryMarkerAttributes(marker);
            if (!attributes) continue;
            if (attributes->hasAttribute(id.text8())) {
                // The recorder keeps the text the marker stores, not the value read in the
                // attribute's type: values are not converted when a type changes, so a typed
                // read would turn "wide" under a number attribute into 0 (and an attribute of
                // unknown type reads nothing), and undo would give back something else.
                String stored;
                // Without a recorder, as in a restore that is not undoable, the values are
                // dropped.
                if (recorder) {
                    if (marker->getUserAttributeText(id.text8(), stored)) {
                        recorder->recordRemovedValue(marker, FTaggedValue(stored.text16()));
                    } else {
                        // A value the marker does not give as text is recorded as it is, with its
                        // own tag.
                        FTaggedValue value;
                        if (attributes->getAttribute(id.text8(), value) == kResultOk)
                            recorder->recordRemovedValue(marker, value);
                    }
                }
                attributes->removeAttribute(id.text8());
            }
            attributes->release();
        }
    }
    // The index was found before any change and serves both removals. Later rows move down by one,
    // and their columns have to follow to keep the fixed offset.
    definitions->removeAtIndex(index);
    if (viewOptions) viewOptions->removeAttributeColumn(index);
    return true;
}

// Only the name and the column title change. The id stays, and with it the values that markers
// hold under it.
bool PMarkerAttributeSettings::renameUserAttribute(const char8* idString, const char16* newName) {
    if (!idString || !newName) return false;
    PMarkerAttributeDef* definition = findDefinition(idString, true);
    // The attribute itself takes part in this test, so renaming it to its present name also
    // returns false. A change of case alone is allowed, since matches tells case apart.
    if (!definition || hasAttribute(newName, definition->getType())) return false;
    definition->setName(newName);
    const int32 index = indexOfIDString(idString, true);
    if (viewOptions && index >= 0) viewOptions->renameAttributeColumn(index, newName);
    return true;
}

// Changes how stored values are read, not the values themselves. kInvalid is refused as a target,
// and so is the present type, because the attribute then matches itself.
bool PMarkerAttributeSettings::changeUserAttributeType(const char8* idString, int32 type) {
    if (!idString || type < PMarkerAttributeDef::kText || type > PMarkerAttributeDef::kYesNo) return false;
    PMarkerAttributeDef* definition = findDefinition(idString, true);
    if (!definition || hasAttribute(definition->getName().text16(), type)) return false;
    definition->setType(type);
    if (viewOptions) viewOptions->columnsChanged();
    return true;
}

// Looks at names alone, whatever the type, and so is stricter than hasAttribute. If "Take" and
// "Take - 2" exist, "Take" becomes "Take - 3". The suffix is added to the name as given, so
// suffixes do not pile up.
void PMarkerAttributeSettings::makeUniqueName(String& name) const {
    const String given(name.text16());
    String candidate(given);
    int32 n = 2;
    for (int32 i = 0; i < definitions->count(); ++i) {
        if (getDefinition(i)->getName().compare(candidate) != 0) continue;
        String number;
        number.printf("%i", n++);
        candidate.assign(given.text16());
        candidate.append(u" - ");
        candidate.append(number.text16());
        // The loop's increment brings this to 0. A new candidate has to be compared with the rows
        // already passed: with "Take - 2" in front of "Take", the first clash is found at the
        // second row and its replacement clashes with the first.
        i = -1;
    }
    name.assign(candidate.text16());
}

// ---- the layout ----

void PMarkerAttributeSettings::setViewOptions(PMarkerViewOptions* options) {
    // Takes over the caller's reference. When the table already holds this very object, the extra
    // reference is dropped, since the field keeps one only.
    if (viewOptions == options) {
        if (options) options->release();
        return;
    }
    if (viewOptions) viewOptions->release();
    viewOptions = options;
}

UColumnList* PMarkerAttributeSettings::getColumns() {
    // A missing layout is made on demand. It stays missing when there is no defaults store, so
    // null remains a possible result here and in the three getters below.
    if (!viewOptions) initViewOptions();
    return viewOptions ? viewOptions->getColumns() : nullptr;
}

UColumnList* PMarkerAttributeSettings::getDetailsColumns() {
    if (!viewOptions) initViewOptions();
    return viewOptions ? viewOptions->getDetailsColumns() : nullptr;
}

UColumnList* PMarkerAttributeSettings::getInspectorColumns() {
    if (!viewOptions) initViewOptions();
    return viewOptions ? viewOptions->getInspectorColumns() : nullptr;
}

UValue* PMarkerAttributeSettings::getShowIdOnTrackView() {
    if (!viewOptions) initViewOptions();
    return viewOptions ? viewOptions->getShowIdOnTrackView() : nullptr;
}

bool PMarkerAttributeSettings::columnVisible(const UColumnList* list, int32 columnId) {
    // An id has to lie below the number of columns as well as name a column in the list; anything
    // else counts as hidden.
    if (!list || columnId < 0 || columnId >= list->getColumnCount()) return false;
    const UColumn* column = list->findColumn(columnId);
    return column && column->isVisible();
}

// Takes a table index, while isColumnVisible takes a column id: the first user attribute, 27, is
// column 34. Without a layout the answer is false; unlike getColumns, this does not make one.
bool PMarkerAttributeSettings::isAttributeColumnVisible(int32 index) const {
    return index >= 0 && viewOptions &&
           columnVisible(viewOptions->getColumns(), index + PMarkerViewOptions::kFirstAttributeColumn);
}

bool PMarkerAttributeSettings::isColumnVisible(int32 columnId) const {
    return viewOptions && columnVisible(viewOptions->getColumns(), columnId);
}

bool PMarkerAttributeSettings::isDetailsAttributeColumnVisible(int32 index) const {
    return index >= 0 && viewOptions &&
           columnVisible(viewOptions->getDetailsColumns(), index + PMarkerViewOptions::kFirstAttributeColumn);
}

bool PMarkerAttributeSettings::isDetailsColumnVisible(int32 columnId) const {
    return viewOptions && columnVisible(viewOptions->getDetailsColumns(), columnId);
}

// ---- stored forms ----

bool PMarkerAttributeSettings::storeAttributes(FAttributes& attributes) {
    // Predefined rows are not stored, as the constructor makes them. lastUserID is stored so that
    // numbers of removed attributes stay used up after loading.
    attributes.setInt(kLastUserIDKey, lastUserID);
    attributes.setInt(kUserCountKey, getAttributeCount(true));
    for (int32 i = kNumPredefined; i < definitions->count(); ++i)
        attributes.addToObjectList(kUserAttributesKey, getDefinition(i), false);
    attributes.setObjectIfNotNull(kViewOptionsKey, viewOptions, false);
    return true;
}

bool PMarkerAttributeSettings::restoreAttributes(FAttributes& attributes) {
    // The stored rows replace the user rows; the predefined ones stay in place.
    removeUserDefinitions();
    attributes.getInt(kLastUserIDKey, lastUserID);
    const int32 stored = attributes.getListCount(kUserAttributesKey);
    attributes.rewindList(kUserAttributesKey);
    for (int32 i = 0; i < stored; ++i) {
        CmObject* object = attributes.getNextFromObjectList(kUserAttributesKey);
        if (!object) continue;
        // The reference to each object read ends up here: the table takes it over with a
        // definition, and an object of another class is released.
        if (object->isTypeOf("PMarkerAttributeDef"))
            definitions->add(object);
        else
            object->release();
    }
    CmObject* options = attributes.getObject(kViewOptionsKey, "PMarkerViewOptions");
    // Null is passed on purpose when no layout was stored: it drops the old one, so the next line
    // makes one from the defaults.
    setViewOptions(static_cast<PMarkerViewOptions*>(options));
    if (!viewOptions) initViewOptions();
    // Must follow the reading of the rows, because the layout is fitted to what the table holds at
    // this point.
    if (viewOptions) viewOptions->attach(*this);
    return true;
}

bool PMarkerAttributeSettings::save(CmArchive& archive) {
    FAttributes tree;
    storeAttributes(tree);
    return tree.save(archive) && archive.checkStream() == 0;
}

bool PMarkerAttributeSettings::load(CmArchive& archive) {
    if (archive.getClassVersion("PMarkerAttributeSettings") == 0) return loadOldForm(archive);
    FAttributes tree;
    // Nothing has changed yet when the tree cannot be read, so the table keeps its former rows and
    // layout.
    if (!tree.load(archive)) return false;
    restoreAttributes(tree);
    return archive.checkStream() == 0;
}

// Reads the last number, the row count, the definitions and then the layout, in that order. If the
// definitions fail, the layout is not tried, as the stream no longer stands at its start. The
// result is then false, but the table still ends up with the rows read so far and a layout
// attached to them.
bool PMarkerAttributeSettings::loadOldForm(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream) return false;
    removeUserDefinitions();
    const bool read = loadOldDefinitions(archive, *stream);
    // Whatever was read, the layout is made to fit the rows the table holds now.
    auto* options = read ? new PMarkerViewOptions() : nullptr;
    const bool readLayout = options && options->load(archive);
    if (options) setViewOptions(options);
    // After failed definitions the former layout is still set; this applies only when there was
    // none.
    if (!viewOptions) initViewOptions();
    if (viewOptions) viewOptions->attach(*this);
    if (!read) archive.setError(CmArchive::kStreamError, "PMarkerAttributeSettings");
    return read && readLayout && archive.checkStream() == 0;
}

// On failure the definitions read before the bad one stay in the table.
bool PMarkerAttributeSettings::loadOldDefinitions(CmArchive& archive, FStream& stream) {
    int32 storedLastID = 0;
    int32 count = 0;
    if (!stream.readInt32(storedLastID) || !stream.readInt32(count)) return false;
    lastUserID = storedLastID;
    // The count comes from the file: it must fit in what the stream still holds.
    const int64 remaining = stream.remainingBytes();
    // With 30 bytes left at most 30 / 12 = 2 definitions can follow, so a count of 3 is refused
    // before any is read. A negative remainder means the stream cannot tell its size, and then
    // only the sign of the count is checked.
    if (count < 0 || (remaining >= 0 && int64(count) > remaining / kSmallestStoredDefinition)) return false;
    for (int32 i = 0; i < count; ++i) {
        auto* definition = new PMarkerAttributeDef();
        // The definition that failed was not added yet, so it has to be released here.
        if (!definition->load(archive)) {
            definition->release();
            return false;
        }
        definitions->add(definition);
    }
    return true;
}
