// The views of a rack's slots in skin templates.
//
// `ASlotView` shows one slot through a skin template, bound to the slot's controller; it builds
// its content again when the slot's device changes (1000, 1006, 1007) and empties itself when
// the slot goes away.
//
// `ASlotDragView` is the handle with which the user drags a slot's plug-in to another slot and
// onto which plug-in classes and preset files are dropped. While a drag is over it, a frame of
// the skin's film strip "bmSlotDragAnimations" (six frames stacked) says where the plug-in will
// go (the rack decides, `ASlotFolder::slotDragFeedback`). A drop posts "ASlotDragging" to the
// parent of the view's rack, which carries it out later (never inside the platform's drag loop).
// A dropped preset is handed on as the medium it is: the rack loads it only into a plug-in of the
// preset's own class, and nothing is loaded from its path. The views of a rack's templates named
// "SlotDragView<N>" come from the maker installed at start-up ("ASlotDragViewMaker").
//
// Main thread only.
#pragma once

#include "sequencer/ui/views/uview.h"

class ASlot;
class ASlotFolder;
class UBitmap;
class UBitmapDisplay;
class UFont;
class UPoint;
class UIntValue;

class ASlotView : public UView {
public:
    CMOBJECT_CLASS(ASlotView, UView)

    // Observes slot (no reference) and builds its content.
    ASlotView(const URect& size, ASlot* slot, const char8* templateName);
    // A copy shows the same slot and template; it observes the slot too.
    ASlotView(const ASlotView& other);
    ASlotView& operator=(const ASlotView&) = delete;
    ~ASlotView() override;
    CmObject* clone() const override { return new ASlotView(*this); }

    void setTemplateName(const char8* name);
    ASlot* getSlot() const { return slot; }
    // The subviews released; with a slot the template's view bound to its controller, and the
    // view takes its content's size.
    void rebuild();
    void update(FUnknown* changed, int32 message) override;

private:
    ASlot* slot = nullptr;
    String* templateName = nullptr;
};

class ASlotDragView : public UView {
public:
    CMOBJECT_CLASS(ASlotDragView, UView)

    // The name of the one-time procedure that installs the maker of the racks' drag views.
    static constexpr const char8* kMakerProcedure = "ASlotDragViewMaker";

    // The feedback display (from the skin's film strip, when it has one) sits at the top right,
    // hidden at frame 0.
    ASlotDragView(const URect& size, ASlotFolder* rack, ASlot* slot);
    ASlotDragView(const ASlotDragView&) = delete;
    ASlotDragView& operator=(const ASlotDragView&) = delete;
    ~ASlotDragView() override;
    CmObject* clone() const override { return nullptr; }

    ASlotFolder* getRack() const { return rack; }
    ASlot* getSlot() const { return slot; }
    // The frame the feedback shows (0 none).
    int32 getFeedback() const;
    // The value the feedback display shows (for observers of the frames).
    UIntValue* getFeedbackValue() const { return feedback; }
    UBitmapDisplay* getFeedbackDisplay() const { return display; }

    // A drag of the slot's plug-in when the user drags (nothing for an empty or frozen slot).
    bool onMouseDown(const UPoint& where) override;
    bool onDragEnter(const UPoint& where, UDragPack* drag) override;
    bool onDragInside(const UPoint& where, UDragPack* drag) override;
    bool onDragLeave(const UPoint& where, UDragPack* drag) override;
    // Posts "ASlotDragging" and answers 2; 0 when nothing usable was dropped.
    int32 onDrop(const UPoint& where, UDragPack* drag) override;

    // Installs the rack's maker of drag views; done at start-up.
    static void installMaker();

    // The keys of a slot drag, from the edit-modifier group "Drag & Drop": a drag copies when the
    // modifiers equal the "Copy" mask exactly (Alt without one); the replace feedback is on while
    // every key of the "Constraint Direction" mask is held (Control without one).
    static bool isCopyKeys(int32 modifiers);
    static bool isReplaceKeys(int32 modifiers);
    // The picture that follows the mouse: the title on a bitmap of the text's width + 20 and the
    // font's height + 10 pixels, its top left corner half its width left of and two thirds of its
    // height above the mouse (offset). Null when no bitmap could be made (the caller releases it).
    static UBitmap* makeDragImage(const char16* title, const UFont& font, UPoint& offset);

private:
    void setFeedback(int32 frame);
    // The drag view a drag carries, or null.
    static ASlotDragView* draggedView(UDragPack* drag);

    ASlotFolder* rack;
    ASlot* slot;
    UIntValue* feedback;
    UBitmapDisplay* display = nullptr;
    // The drop a drag over this view would make: a class (with the preset medium when one is
    // dragged), accepted at enter.
    bool classAccepted = false;
};
