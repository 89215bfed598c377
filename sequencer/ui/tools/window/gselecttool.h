// `GSelectTool`: the arrow of the editing layer. A click selects the object under the mouse (with
// Shift or Control it toggles it), a press on empty space starts a rubber band, a double-click
// opens the object, and a drag moves or copies the selection by drag and drop.
//
// Its modifier keys come from the global edit-modifier pool: the group "Drag & Drop" ("Copy",
// "Shared Copy", "Constraint Direction"; Alt, Shift+Alt and Control when the group is missing)
// and the group "Select Tool" of functions other code binds. `GDragModifierFilter` hands the
// "Drag & Drop" masks to a drag pack.
//
// Main thread only.
#pragma once

#include "sequencer/ui/tools/window/gtool.h"
#include "sequencer/ui/window/dragdrop/udragpack.h"

class GEditModifiers;

class GSelectTool : public GTool {
public:
    CMOBJECT_CLASS(GSelectTool, GTool)

    // The command name of the tool ("Select Tool"), its icon and its title.
    static constexpr const char8* kCommandName = "Select Tool";
    static constexpr const char8* kIconName = "bmArrowIcon";
    // The edit-modifier groups and functions the tool reads.
    static constexpr const char8* kDragAndDropGroup = "Drag & Drop";
    static constexpr const char8* kCopyFunction = "Copy";
    static constexpr const char8* kSharedCopyFunction = "Shared Copy";
    static constexpr const char8* kConstraintFunction = "Constraint Direction";
    static constexpr const char8* kSelectToolGroup = "Select Tool";
    // The masks when the group "Drag & Drop" is missing: Alt, Shift+Alt, Control.
    static constexpr int32 kDefaultCopyMask = 2;
    static constexpr int32 kDefaultSharedCopyMask = 3;
    static constexpr int32 kDefaultConstraintMask = 4;
    // The flags of the tool, and the one more the constructor adds when asked to.
    static constexpr int32 kSelectFlags = 0x1C9;
    static constexpr int32 kExtraFlag = 0x200;
    // The drag pack's start flags of a selection drag, without and with the axis held.
    static constexpr int32 kDragFlags =
        UDragPack::kAllowVertical | UDragPack::kAllowHorizontal | UDragPack::kAllowCopy;
    static constexpr int32 kConstrainedDragFlags = kDragFlags | UDragPack::kHoldAlways;
    // The command a Shift-double-click performs after selecting the object alone.
    static constexpr const char8* kEditCategory = "Edit";
    static constexpr const char8* kSelectEqualVertical = "Select Equal Vertical";
    // The action a double-click sends, its attributes by the selection's size.
    static constexpr const char8* kOpenAction = "Open";
    static constexpr const char8* kObjectAttribute = "Object";
    static constexpr const char8* kClickedObjectAttribute = "ClickedObject";

    // Selection kind 1 and flags kSelectFlags, plus kExtraFlag with extraFlag.
    explicit GSelectTool(GViewer* viewer = nullptr, bool extraFlag = false);
    GSelectTool(const GSelectTool& other);

    CmObject* clone() const override { return new GSelectTool(*this); }

    GManipulator* createManipulator(GViewer* viewer, const UPoint& where) override;
    // "Object Selection".
    const char16* getTitle() override;
    // The name when one is set, else the title.
    String getName() override;
    void setName(const char16* text) override;
    const char8* getCommandName() override { return kCommandName; }
    // The arrow's icon of the skin.
    UBitmap* getIcon() override;

    // Selects object alone. Nothing changes when it is selected already, unless force and the
    // selection holds others too. Answers the viewer's endSelectionChange; false without
    // selection or when nothing changed.
    virtual bool selectOnly(CmObject* object, bool force);

    // The group "Drag & Drop" with the three masks, added to the pool.
    static void registerDragAndDropModifiers(int32 copy, int32 sharedCopy, int32 constraint);
    // Binds function in the group "Select Tool", which is made and added when missing.
    static void registerModifier(const char8* function, int32 mask);
    // The function of "Select Tool" is bound to a mask that the modifier keys held now equal.
    static bool isModifierDown(const char8* function);
    static int32 getCopyModifier();
    static int32 getSharedCopyModifier();
    static int32 getConstraintModifier();
    // Makes object the viewer's only selected object in one change (the viewer told before and
    // after). An object already selected changes nothing, unless force and others are selected.
    static bool selectOnlyIn(GViewer* viewer, CmObject* object, bool force);

protected:
    // The steps of a press on an object.
    GManipulator* selectOrDrag(GViewer* viewer, CmObject* object, bool toggle);
    void toggleSelection(GViewer* viewer, CmObject* object);
    // Drags the viewer's selection (a pack from makeDragPack) and lets the pack go.
    void dragSelection(GViewer* viewer, CmObject* object);
    // A new pack of the viewer's selection (null without one): the axis may be held when a key
    // of "Constraint Direction" is down, the "Drag & Drop" masks as its filter when the group
    // exists, a range selection's rect as the drag rect.
    UDragPack* makeDragPack(GViewer* viewer);

    String name;
};

// The "Drag & Drop" masks for a drag pack (which owns it): copy when the copy or shared-copy
// mask shares a bit with the modifiers, the axis held when every bit of the constraint mask is.
class GDragModifierFilter : public UDragModifierFilter {
public:
    // Reads the three masks of group (none: all 0).
    explicit GDragModifierFilter(GEditModifiers* group);

    bool isCopy(int32 modifiers) override;
    bool isConstrain(int32 modifiers) override;

    int32 getCopyMask() const { return copyMask; }
    int32 getSharedCopyMask() const { return sharedCopyMask; }
    int32 getConstraintMask() const { return constraintMask; }

private:
    int32 copyMask = 0;
    int32 sharedCopyMask = 0;
    int32 constraintMask = 0;
};
