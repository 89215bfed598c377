// `PMarkerAttributeSettings`: a project's marker attribute table. It lists the attributes a
// marker can carry a value for (`PMarkerAttributeDef`): 27 predefined spotting fields in a fixed
// order and category, then the user attributes in the order of their creation. It owns the
// project's column layout (`PMarkerViewOptions`) and keeps the attribute columns in step with the
// table: the attribute at index i has the column id 7 + i.
//
// The table lives among the project root's additional attributes under the key MASe
// (`forRoot`); markers, tracks, tables and commands all reach it that way. A new table takes the
// default user attributes and the default layout of the program defaults (group
// "MarkerAttributeSettings", pmarkerattributedefaults.h); when it goes, its layout becomes the
// default. User numbers are never handed out twice within a project (`LastUserID`), so an id
// never names two attributes. All changes work from index 27 on, and the pair (type, name) stays
// unique over the whole table.
//
// Stored forms. Attribute form: "LastUserID", "NrUserAttributes", "UserAttributes" (the user
// definitions) and "ViewOptions"; predefined rows are never written, "NrUserAttributes" is never
// read. Binary form (class version 1): that tree. A version-0 record holds int32 `LastUserID`,
// int32 n, n definitions and then the three column lists of the view options; n is checked
// against what the stream holds before anything is made.
//
// Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/model/edit/events/meventattributes.h"
#include "sequencer/model/markers/imarkerattributetable.h"

class CmArray;
class FStream;
class MRoot;
class MRemoveUserAttributeCommand;
class PMarkerAttributeDef;
class PMarkerViewOptions;
class UColumnList;
class UValue;

class PMarkerAttributeSettings : public CmObject, public IMarkerAttributeTable {
public:
    CMOBJECT_CLASS(PMarkerAttributeSettings, CmObject)
    FOBJECT_DECLARE_UNKNOWN

    // The key of the table among the root's additional attributes.
    static constexpr int32 kRootAttributeId = eventAttributeId("MASe");
    static constexpr int32 kNumPredefined = 27;
    // The categories of the table's rows.
    enum Category : int32 {
        kGeneral = 0,
        kADR = 1,
        kDialogSpotting = 2,
        kFoley = 3,
        kSFX = 4,
        kBackground = 5,
        kUserDefined = 6,
        kCategoryCount = 7,
    };
    // The keys of the attribute form.
    static constexpr const char8* kLastUserIDKey = "LastUserID";
    static constexpr const char8* kUserCountKey = "NrUserAttributes";
    static constexpr const char8* kUserAttributesKey = "UserAttributes";
    static constexpr const char8* kViewOptionsKey = "ViewOptions";

    // The predefined rows, the default user attributes and the layout of the program defaults.
    explicit PMarkerAttributeSettings(MRoot* root = nullptr);
    // Copies of the definitions, the same `LastUserID` and root, the same view options.
    PMarkerAttributeSettings(const PMarkerAttributeSettings& other);
    PMarkerAttributeSettings& operator=(const PMarkerAttributeSettings&) = delete;
    // Stores the layout as the default first.
    ~PMarkerAttributeSettings() override;

    CmObject* clone() const override { return new PMarkerAttributeSettings(*this); }
    CMOBJECT_DECLARE_STORAGE_OPS

    // The table of root (no reference added): the one under MASe, else a new one stored there.
    // Null for a null root.
    static PMarkerAttributeSettings* forRoot(MRoot* root);

    MRoot* getRoot() const { return root; }
    int32 getLastUserID() const { return lastUserID; }

    // The table. userOnly counts and indexes from 27 on.
    int32 getAttributeCount(bool userOnly) const;
    // Null outside the table.
    const char8* getIDString(int32 index, bool userOnly) const;
    PMarkerAttributeDef* getDefinition(int32 index) const;
    // The id of the first definition of that type and exactly that name; null when none.
    const char8* findIDString(const char16* name, int32 type, bool userOnly) const;
    PMarkerAttributeDef* findDefinition(const char8* idString, bool userOnly) const;
    // The table index of the definition with that id, from 27 on when userOnly; -1 when none.
    int32 indexOfIDString(const char8* idString, bool userOnly) const;
    // Null, and -1, when no definition has the id.
    const char16* getName(const char8* idString) const;
    int32 getType(const char8* idString) const;
    // Some definition, predefined ones included, has this type and exactly this name.
    bool hasAttribute(const char16* name, int32 type) const;
    // A new user attribute with the next user number and a visible column; its id, or null (and
    // nothing changed) when the table has it already.
    const char8* addUserAttribute(const char16* name, int32 type);

    // Editing the user attributes. The recorder, when given, hears every value taken from a
    // marker. False, and nothing changed, for unknown ids, clashes and invalid types.
    bool removeUserAttribute(const char8* idString, MRemoveUserAttributeCommand* recorder);
    bool renameUserAttribute(const char8* idString, const char16* newName);
    bool changeUserAttributeType(const char8* idString, int32 type);
    // Makes name one that no definition has: "name - 2", "name - 3", ...
    void makeUniqueName(String& name) const;
    // The translated titles "Text", "Number", "Yes/No" and "Invalid"; null for other types.
    static const char16* getTypeTitle(int32 type);

    // The category of a table index; -1 outside the table.
    int32 getCategoryOf(int32 index) const;
    // The English name of a category; null outside 0 to 6.
    static const char16* categoryName(int32 category);

    // The layout. The lists and the switch come without a reference; when there are no view
    // options yet they are made first (null without a defaults store).
    PMarkerViewOptions* getViewOptions() const { return viewOptions; }
    UColumnList* getColumns();
    UColumnList* getDetailsColumns();
    UColumnList* getInspectorColumns();
    UValue* getShowIdOnTrackView();
    // The visibility of attribute column index + 7, or of any column id, in the marker list or
    // the details view; false without view options or outside the list.
    bool isAttributeColumnVisible(int32 index) const;
    bool isColumnVisible(int32 columnId) const;
    bool isDetailsAttributeColumnVisible(int32 index) const;
    bool isDetailsColumnVisible(int32 columnId) const;
    // Takes a copy of the default layout, or builds a new default one and shares it with the
    // program defaults.
    void initViewOptions();

    // The program defaults (pmarkerattributedefaults.cpp). restoreDefaults makes the user
    // attributes match the default list, as one undoable step when undoable; storeAsDefaults
    // makes the user attributes themselves the default list and stores the layout;
    // storeDefaultColumns stores the layout, fitted to the default list.
    void restoreDefaults(bool undoable);
    void storeAsDefaults();
    void storeDefaultColumns();

    // IMarkerAttributeTable.
    int32 getCount() override;
    const char8* getIDString(int32 index) override { return getIDString(index, false); }
    int32 getCategory(int32 index) override { return getCategoryOf(index); }
    int32 getType(int32 index) override;
    const char16* getTitle(int32 index) override;
    int32 getCategoryCount() override;
    const char16* getCategoryTitle(int32 category) override;
    const char16* getCategoryName(int32 category) override { return categoryName(category); }

private:
    void addPredefined();
    void removeUserDefinitions();
    void setViewOptions(PMarkerViewOptions* options);
    bool loadOldForm(CmArchive& archive);
    bool loadOldDefinitions(CmArchive& archive, FStream& stream);
    static bool columnVisible(const UColumnList* list, int32 columnId);

    CmArray* definitions;
    PMarkerViewOptions* viewOptions = nullptr;
    int32 lastUserID = 0;
    MRoot* root;
};
