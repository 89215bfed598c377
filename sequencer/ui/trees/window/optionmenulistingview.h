// `OptionMenuListingView`: an option menu's items as a list of rows in a popup that fades in,
// one `OptionMenuListingItemView` per item, the row of the value's current index highlighted. It
// watches the option menu's value: a change makes the popup fade out and close. It has no mouse
// handling of its own, and nothing in the program opens it yet (`openOptionMenuListing`). Main
// thread only.
#pragma once

#include "sequencer/ui/window/scroll/uscrollview.h"

class String;
class UMenu;
class UOptionMenu;
class UValue;
class UWindow;

class OptionMenuListingItemView : public UView {
public:
    CMOBJECT_CLASS(OptionMenuListingItemView, UView)

    OptionMenuListingItemView();
    // Holds a reference on value.
    OptionMenuListingItemView(const URect& frame, int32 index, UValue* value, const String& title,
                              uint32 textColour);
    OptionMenuListingItemView(const OptionMenuListingItemView&) = delete;
    OptionMenuListingItemView& operator=(const OptionMenuListingItemView&) = delete;
    ~OptionMenuListingItemView() override;

    CmObject* clone() const override { return nullptr; }

    int32 getIndex() const { return index; }
    // The value's current index is this row's.
    bool isHighlighted() const;
    // The title, highlighted with the highlight frame and text colour when isHighlighted.
    bool drawSubViews(const URect& update) override;

private:
    int32 index = 0;
    UValue* value = nullptr;
    String* title = nullptr;
    uint32 textColour = 0;
};

class OptionMenuListingView : public UScrollView {
public:
    CMOBJECT_CLASS(OptionMenuListingView, UScrollView)

    static constexpr int32 kRowHeight = 20;
    static constexpr int32 kListMargin = 10;
    // Fading in: 0 to 0.85 in 250 ms (quadratic, middle 0.25); out: 0.95 to 0 in 600 ms (middle 0.3).
    static constexpr double kFadeInEnd = 0.85;
    static constexpr double kFadeInMiddle = 0.25;
    static constexpr int32 kFadeInMs = 250;
    static constexpr double kFadeOutStart = 0.95;
    static constexpr double kFadeOutMiddle = 0.3;
    static constexpr int32 kFadeOutMs = 600;
    // Below the option menu the listing takes at least this share of the monitor height, else
    // it opens above.
    static constexpr int32 kMinBelowPercent = 30;

    OptionMenuListingView();
    // One row per item of menu over value (watched while the view lives).
    OptionMenuListingView(const URect& frame, UValue* value, UMenu* menu);
    OptionMenuListingView(const OptionMenuListingView&) = delete;
    OptionMenuListingView& operator=(const OptionMenuListingView&) = delete;
    ~OptionMenuListingView() override;

    CmObject* clone() const override { return nullptr; }

    int32 countRows() const;
    OptionMenuListingItemView* getRow(int32 index) const;
    // A change of the watched value fades the popup out and closes it.
    void notify(CmObject* sender, int32 message) override;
    // A one-pixel frame around the rows.
    bool drawFrame(const URect& update) override;

    // Opens a listing popup for the option menu below it (or above, by the 30% rule) at the
    // screen rectangle rect; nothing while a listing is open or when the menu has no items.
    static bool openOptionMenuListing(const URect& rect, UOptionMenu* optionMenu, UWindow* ownerWindow);
    // The listing open now, or none.
    static OptionMenuListingView* getOpenListing();
    // The listing's frame for count rows below (or above) the rectangle of the option menu in
    // the monitor area.
    static URect placeListing(const URect& monitor, const URect& optionMenu, int32 count);

private:
    UValue* value = nullptr;
    bool fading = false;
};
