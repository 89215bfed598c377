// `GEditModifierView`: the editing view of the "Tool Modifiers" page. On the left the groups of
// the pool it shows ("Categories"), joined by a movable divider to the table of the selected
// group's functions ("Action", "Modifiers"); below them the modifier keys held now and the
// "Assign" button, which binds the keys held to the selected function (no key held clears it),
// and a hint. The held keys are read at every idle step while the view is in a window.
//
// `GEditModifierMatrixDef`: the table's definition: one row per function of the group in name
// order, the function's translated name and its keys' localized names ("(none)" for 0). Assigning
// a combination another function of the group has asks whether to take it over from that one.
//
// The view holds a reference on its pool and is its dependent: a change of the pool (stored
// masks restored, a reset to defaults) redraws the table. The definition's group is the pool's.
// Installs itself as the maker of the page's view. Main thread only.
#pragma once

#include "sequencer/ui/controls/lists/umatrixdef.h"
#include "sequencer/ui/views/uview.h"

class GEditModifierPool;
class GEditModifiers;
class UMatrixView;
class UStringList;
class UTextDisplay;
class UValue;

class GEditModifierMatrixDef : public UMatrixDef {
public:
    CMOBJECT_CLASS(GEditModifierMatrixDef, UMatrixDef)

    // The table's column ids.
    enum Column : int32 { kActionColumn = 0, kModifiersColumn = 1 };

    GEditModifierMatrixDef() = default;
    GEditModifierMatrixDef(const GEditModifierMatrixDef& other) = default;

    CmObject* clone() const override { return new GEditModifierMatrixDef(*this); }

    // The group shown (not held); the table's rows follow it.
    void setGroup(GEditModifiers* shown);
    GEditModifiers* getGroup() const { return group; }
    // Binds mask to the table's first selected row's function. When another function of the group
    // has the mask (other than 0), asks first; "Cancel" changes nothing, "Overwrite" clears the
    // other function. False when nothing changed (also without a selected row).
    bool assign(int32 mask);

    bool getCellText(int32 column, int32 row, String& out) override;

    // The text a mask is shown as: the localized modifier names, or "(none)" for 0.
    static String& maskText(int32 mask, String& out);

private:
    GEditModifiers* group = nullptr;
};

class GEditModifierView : public UView {
public:
    CMOBJECT_CLASS(GEditModifierView, UView)

    // The tags of the category list and the "Assign" button.
    static constexpr int32 kCategoryTag = 1000;
    static constexpr int32 kAssignTag = 1001;
    static constexpr int32 kActionColumnWidth = 150;
    static constexpr int32 kModifiersColumnWidth = 80;
    // The views' names.
    static constexpr const char8* kCategoriesName = "Categories";
    static constexpr const char8* kTableName = "Modifiers";
    static constexpr const char8* kDisplayName = "Held Modifiers";
    static constexpr const char8* kAssignName = "Assign";
    // The English texts of the page and of its question, translated when shown.
    static constexpr const char16* kCategoriesText = u"Categories";
    static constexpr const char16* kActionText = u"Action";
    static constexpr const char16* kModifiersText = u"Modifiers";
    static constexpr const char16* kAssignText = u"Assign";
    static constexpr const char16* kHintText = u"Click the 'Assign' Button while Holding Down Modifier Keys";
    static constexpr const char16* kNoneText = u"(none)";
    static constexpr const char16* kOverwriteQuestion =
        u"This modifier combination is used by %s.\nDo you want to overwrite it?";
    static constexpr const char16* kOverwriteText = u"Overwrite";
    static constexpr const char16* kCancelText = u"Cancel";

    // An empty page without a pool.
    GEditModifierView();
    // Shows the pool's groups, the first selected; holds a reference on pool.
    GEditModifierView(const URect& frame, GEditModifierPool* pool);
    GEditModifierView(const GEditModifierView&) = delete;
    GEditModifierView& operator=(const GEditModifierView&) = delete;
    ~GEditModifierView() override;

    // A new page over the same pool.
    CmObject* clone() const override;

    // The category list (tag 1000), the "Assign" button (tag 1001) and the pool's changes.
    void notify(CmObject* sender, int32 message) override;
    // Shows the modifier keys held now.
    void onIdle(int64 tick) override;
    void attached(UView* parent) override;
    void removed(UView* parent) override;

    // The group at index of the pool goes into the table.
    void selectCategory(int32 index);
    // The held keys as the idle step found them: shown when they changed.
    void showModifiers(int32 mask);
    // What "Assign" does: the shown keys to the selected function.
    bool assignShown();

    GEditModifierPool* getPool() const { return pool; }
    UStringList* getCategoryList() const { return categoryList; }
    UMatrixView* getTable() const { return table; }
    GEditModifierMatrixDef* getTableDef() const { return tableDef; }
    UTextDisplay* getModifierDisplay() const { return modifierDisplay; }
    int32 getShownModifiers() const { return shownModifiers; }

private:
    void build();

    GEditModifierPool* pool = nullptr;
    UStringList* categoryList = nullptr;
    UMatrixView* table = nullptr;
    GEditModifierMatrixDef* tableDef = nullptr;
    int32 shownModifiers = 0;
    UTextDisplay* modifierDisplay = nullptr;
    UValue* assignValue = nullptr;
};
