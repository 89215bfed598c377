// `UMultiPane`: a tab container. It owns several pane views and shows exactly one, the active
// pane, as its only subview, with a row of tabs (one per pane, titled with the pane's name) along
// its top or bottom edge. A click on a tab, Ctrl+Tab and Ctrl+Shift+Tab, code or an integer value
// choose the active pane; the value follows the active index (set as the user's edit) and drives
// it. Each pane hears "SetActivePane" when it becomes active. Inactive panes are only taken out of
// the view, never destroyed, and keep following its size changes.
//
// Removing the active pane takes it out of the view as well and activates the first remaining
// pane (none when none is left); the value follows.
//
// The view holds one reference on every pane and on its value. Main thread only.
#pragma once

#include "sequencer/ui/views/uview.h"

#include <vector>

class UMultiPane : public UView {
public:
    CMOBJECT_CLASS(UMultiPane, UView)

    enum Style : int32 {
        kTabsTop = 0x1,
        kTabsBottom = 0x2,
        kHideTabs = 0x4,
        kHideFrame = 0x8,
        kSkipResize = 0x10,
        kRespectValue = 0x20,
        kNoPlatformTabs = 0x40,
    };
    // Sent to a pane that becomes active, with the pane and its index; "onAttach" 1 when the view
    // is attached.
    static constexpr const char8* kSetActivePaneMessage = "SetActivePane";
    static constexpr const char8* kViewAttribute = "View";
    static constexpr const char8* kIndexAttribute = "Index";
    static constexpr const char8* kOnAttachAttribute = "onAttach";
    // The tabs' font: the scheme's font of this index, bold for the active tab.
    static constexpr int32 kTabFont = 12;
    // Room a tab gives its name besides the name's width.
    static constexpr int32 kTabPadding = 18;

    UMultiPane();
    UMultiPane(const URect& rect, int32 style);
    // The panes, style, tab geometry, active index, value and attached flag, each pane and the
    // value referenced again; the copy shows no subview until a pane is activated.
    UMultiPane(const UMultiPane& other);
    ~UMultiPane() override;

    CmObject* clone() const override { return new UMultiPane(*this); }

    // Replaces the value (null: none); its maximum grows to count - 1 and an active pane's index
    // is set into it.
    void setPaneValue(UValue* value);
    UValue* getPaneValue() const { return paneValue; }
    void setFixedTabWidth(int32 pixels) { fixedTabWidth = pixels > 0 ? pixels : 0; }
    int32 getActivePane() const { return active; }
    // Shows the pane at index alone (none when there is no pane there) and keeps the index.
    virtual void setActivePane(int32 index);
    int32 countPanes() const { return static_cast<int32>(panes.size()); }
    UView* getPane(int32 index) const;
    int32 getStyle() const { return style; }
    int32 getTabWidth() const { return tabWidth; }
    const FRect& getTabRow() const { return tabRow; }
    // Tab i's rectangle in frame coordinates.
    FRect getTabRect(int32 index) const;

    // Appends a pane (the view takes over the caller's reference). True.
    bool addSubView(UView* view) override;
    // Takes the view out of the panes (the caller gets the view's reference back). The active
    // pane also leaves the view and the first remaining pane becomes active. False when the view
    // is no pane.
    bool removeSubView(UView* view) override;
    void notify(CmObject* sender, int32 message) override;
    bool drawFrame(const URect& update) override;
    const UBrush* getBackgroundBrush(UView* requester) const override;
    bool onKeyDown(const UKeyCode& key) override;
    bool resized(const URect& oldClient) override;
    void sizeToContent(int32 marginX, int32 marginY) override;
    void updateClientRect() override;
    bool onFrameMouseDown(const UPoint& where) override;
    void attached(UView* parent) override;

private:
    int32 tabHeight() const;
    void computeTabs();
    void growValueRange();
    void takeOutSubViews();

    std::vector<UView*> panes;
    int32 style = 0;
    int32 tabWidth = 0;
    int32 fixedTabWidth = 0;
    FRect tabRow;
    int32 active = -1;
    UValue* paneValue = nullptr;
    bool wasAttached = false;
};
