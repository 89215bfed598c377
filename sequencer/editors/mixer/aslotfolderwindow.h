// `ASlotFolderWindow`: the content of a window that lists every slot of a rack as a slot view
// (`ASlotView`) through the template of the rack's kind ("PLUXSendSlot" for sends and outputs,
// "PLUXInstrumentSlot" for the instrument rack, "PLUXInstrument2Slot" for an instrument track,
// "PLUXInsertSlot" otherwise), stacked without gaps. From kScrollFrom slots on the views sit in a
// column inside a scroll view that scrolls by one slot's height, and the window can be resized
// between one slot and all of them. The window observes the rack's slots and lays them out
// again when a slot's device changes. Main thread only.
#pragma once

#include "sequencer/ui/views/ubaseview.h"

class ASlotFolder;
class URowColumn;

class ASlotFolderWindow : public UBaseView {
public:
    CMOBJECT_CLASS(ASlotFolderWindow, UBaseView)

    static constexpr int32 kScrollFrom = 17;
    static constexpr uint32 kWindowStyle = 532976;
    static constexpr uint32 kScrollingFlags = 0x1001;
    static constexpr const char8* kBackgroundColor = "deviceWindowBack";
    // The height of a slot view whose template gives it none (no skin).
    static constexpr int32 kPlainSlotHeight = 20;
    static constexpr int32 kPlainSlotWidth = 150;

    // The rack has at least one slot.
    ASlotFolderWindow(ASlotFolder* rack, const char16* title);
    ASlotFolderWindow(const ASlotFolderWindow&) = delete;
    ASlotFolderWindow& operator=(const ASlotFolderWindow&) = delete;
    ~ASlotFolderWindow() override;
    CmObject* clone() const override { return nullptr; }

    // The template of the rack's first slot's kind.
    static const char8* templateFor(int32 slotKind);
    ASlotFolder* getRack() const { return rack; }
    URowColumn* getSlotColumn() const { return column; }
    int32 getRowHeight() const { return rowHeight; }
    // The slot views one below the other, then the column (or the window) takes their size.
    void layoutSlots();
    void update(FUnknown* changed, int32 message) override;
    int32 handleMessage(FMessage* message) override;

private:
    void build();
    UView* slotParent() const;

    ASlotFolder* rack;
    URowColumn* column = nullptr;
    int32 rowHeight = 0;
};
