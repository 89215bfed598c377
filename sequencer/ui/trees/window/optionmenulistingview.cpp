/*
 * Takes a listing popup from opening to closing. openOptionMenuListing gets a frame from
 * placeListing, puts an OptionMenuListingView into a UPopupWindow and starts the fade-in; a
 * kChanged message from the watched value reaches notify, which starts the fade-out, and
 * ListingFader closes the window when that fade reaches 0. The list and its rows share the UValue,
 * each with a reference of its own, and the openListing pointer keeps a second listing from
 * opening while one is active.
 */
#include "sequencer/ui/trees/window/optionmenulistingview.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/ui/script/uanimationtimer.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/values/menus/umenuvalue.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/views/urowcolumn.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/popups/uoptionmenu.h"
#include "sequencer/ui/window/popups/upopupwindow.h"
#include "sequencer/win/urect.h"

#include <algorithm>

CMOBJECT_REGISTER(OptionMenuListingItemView, UView, 0)
CMOBJECT_REGISTER(OptionMenuListingView, UScrollView, 0)

namespace {

// Not a counted reference: set once the popup has opened, cleared when the fade-out starts or,
// failing that, by the listing's destructor.
OptionMenuListingView* openListing = nullptr;

// The animation parameters of the listing's window: fading in and fading out.
constexpr int32 kListingFadeIn = 0;
constexpr int32 kListingFadeOut = 1;

// Moves the listing window's opacity; the end of the fade-out closes it.
class ListingFader : public FObject, public IAnimationTarget {
public:
    FOBJECT_TYPE(ListingFader, FObject)
    FOBJECT_DECLARE_UNKNOWN

    explicit ListingFader(UWindow* shown) : window(shown) { window->addRef(); }
    ~ListingFader() override { window->release(); }
    ListingFader(const ListingFader&) = delete;
    ListingFader& operator=(const ListingFader&) = delete;

    bool setAnimatedValue(int32 parameter, double value) override {
        // The window may have been closed some other way in the middle of a fade; false reports
        // that there is nothing left to animate.
        if (!window->isWindowOpen()) return false;
        window->setOpacity(float(std::clamp(value, 0.0, 1.0)));
        // The parameter has to be checked too, because the fade-in also starts at 0 and would
        // otherwise close the window on its first step.
        if (parameter == kListingFadeOut && value <= 0.0) {
            window->close();
            return false;
        }
        return true;
    }

private:
    UWindow* window;
};

tresult ListingFader::queryInterface(const TUID& iid, void** obj) {
    if (iid == IAnimationTarget::iid) {
        addRef();
        *obj = static_cast<IAnimationTarget*>(this);
        return kResultOk;
    }
    return FObject::queryInterface(iid, obj);
}

void fadeListingWindow(UWindow* window, int32 parameter) {
    if (!window) return;
    // Drops the fade still running on this window, so that a value change during the fade-in
    // doesn't leave two animations setting opposite opacities.
    UAnimationTimer::remove(window);
    auto* fader = new ListingFader(window);
    if (parameter == kListingFadeIn)
        animateQuadratic(fader, parameter, 0.0, OptionMenuListingView::kFadeInMiddle,
                         OptionMenuListingView::kFadeInEnd, OptionMenuListingView::kFadeInMs, window);
    else
        animateQuadratic(fader, parameter, OptionMenuListingView::kFadeOutStart,
                         OptionMenuListingView::kFadeOutMiddle, 0.0, OptionMenuListingView::kFadeOutMs,
                         window);
    // Gives up the reference from new; from here on the fader lives by the animation's hold on it.
    fader->release();
}

// The index the value stands for among the menu's items.
int32 listingCurrentIndex(UValue* value) {
    // -1 equals no row index, so without a value no row is highlighted. With a minimum of 3, a
    // value of 5 gives index 2.
    if (!value) return -1;
    return value->getValue() - value->getMin();
}

} // namespace

// --- the rows ------------------------------------------------------------------------------------

OptionMenuListingItemView::OptionMenuListingItemView() : title(new String) {}

OptionMenuListingItemView::OptionMenuListingItemView(const URect& frame, int32 rowIndex, UValue* watched,
                                                     const String& text, uint32 colour)
    : UView(frame, nullptr), index(rowIndex), value(watched), title(new String(text)), textColour(colour) {
    if (value) value->addRef();
}

OptionMenuListingItemView::~OptionMenuListingItemView() {
    delete title;
    if (value) value->release();
}

// Worked out from the value at each call and not stored, so a changed value shows once the row is
// drawn again.
bool OptionMenuListingItemView::isHighlighted() const {
    return listingCurrentIndex(value) == index;
}

bool OptionMenuListingItemView::drawSubViews(const URect& update) {
    {
        UDrawPort port(this);
        const URect client(FRect(0, 0, getClientWidth(), getClientHeight()));
        UFont font;
        if (UScheme* scheme = getScheme()) font = scheme->getFont(UScheme::kLabelFont);
        if (isHighlighted()) {
            port.setStandardBrush(UScheme::kButtonHilight);
            port.fillRect(client);
            port.setStandardBrush(UScheme::kFrame);
            port.frameRect(client);
            if (UScheme* scheme = getScheme()) font.setColor(scheme->getColor(UScheme::kLabelColor + 1));
        } else {
            // The plain colour was handed over when the row was built, while the highlighted one
            // is read from the scheme at drawing time.
            font.setColor(UColor(textColour));
        }
        // The font carries the text colour, so it goes to the port after the branch above has
        // chosen one.
        port.setFont(font);
        if (const char16* chars = title->text16()) port.drawString(chars, client, 1, 4);
    }
    // The inner block has ended the port's life by now, before the base class draws the sub views.
    return UView::drawSubViews(update);
}

// --- the list --------------------------------------------------------------------------------------

OptionMenuListingView::OptionMenuListingView() = default;

// The row column starts one pixel high and gets its real height after the rows are in.
OptionMenuListingView::OptionMenuListingView(const URect& frame, UValue* watched, UMenu* menu)
    : UScrollView(frame, 0, new URowColumn(URect(FRect(0, 0, frame.rect.getWidth(), 1)), 0)), value(watched) {
    if (value) {
        value->addRef();
        value->addDependent(this);
    }
    UView* rows = getClientView();
    const int32 width = frame.rect.getWidth();
    const int32 count = menu ? menu->countItems() : 0;
    UScheme* scheme = UScheme::getDefaultScheme();
    const uint32 colour = scheme ? scheme->getColor(UScheme::kLabelColor).getARGB() : 0;
    for (int32 i = 0; i < count; ++i) {
        UMenuItem* item = menu->getItem(i);
        // A separator or a null item still gets a row, with an empty title, so that row numbers
        // stay equal to menu indices and to the value's index. Row 3 spans 60 to 80.
        const String text = item && !item->isSeparator() ? item->getTitle() : String();
        auto* row = new OptionMenuListingItemView(
            URect(FRect(0, i * kRowHeight, width, (i + 1) * kRowHeight)), i, value, text, colour);
        // A row that was added leaves its reference with the row column; one that wasn't is
        // released here.
        if (!rows || !rows->addSubView(row)) row->release();
    }
    if (rows) rows->setSize(URect(FRect(0, 0, width, count * kRowHeight)), false);
}

OptionMenuListingView::~OptionMenuListingView() {
    // The test matters because another listing may have opened while this one was fading out; its
    // pointer must stay.
    if (openListing == this) openListing = nullptr;
    if (value) {
        // Stop watching before letting go of the value, or it could later notify a destroyed view.
        value->removeDependent(this);
        value->release();
    }
}

int32 OptionMenuListingView::countRows() const {
    UView* rows = getClientView();
    return rows ? rows->countSubViews() : 0;
}

OptionMenuListingItemView* OptionMenuListingView::getRow(int32 index) const {
    UView* rows = getClientView();
    if (!rows || index < 0 || index >= rows->countSubViews()) return nullptr;
    // The cast relies on the constructor putting nothing but OptionMenuListingItemView rows into
    // the client view.
    return static_cast<OptionMenuListingItemView*>(rows->getSubViewAt(index));
}

void OptionMenuListingView::notify(CmObject* sender, int32 message) {
    // fading is never reset: the first change decides the popup's end, and later ones go to the
    // base class without restarting the fade.
    if (sender == value && message == UValue::kChanged && !fading) {
        fading = true;
        // The listing stops being the open one at the first step of the fade.
        if (openListing == this) openListing = nullptr;
        // Redraws the rows so that the highlight moves to the new choice while the popup fades.
        invalidate();
        fadeListingWindow(getWindow(), kListingFadeOut);
        return;
    }
    UScrollView::notify(sender, message);
}

bool OptionMenuListingView::drawFrame(const URect& update) {
    const bool result = UScrollView::drawFrame(update);
    UDrawPort port(this);
    port.setFrameOrigin();
    port.setStandardBrush(UScheme::kFrame);
    port.frameRect(URect(FRect(0, 0, frameRect.rect.getWidth(), frameRect.rect.getHeight())));
    return result;
}

OptionMenuListingView* OptionMenuListingView::getOpenListing() {
    return openListing;
}

// On a monitor from 0 to 1000, 30 rows need 30 * 20 + 10 = 610, capped at half the height, 500.
// With the option menu's bottom at 600 the room is 400, at least 30%, so the list shrinks to 400.
// With the menu from 780 to 800 the room is 200, too little, so the list keeps 500 and starts at
// 780 - 500 = 280. An area without height turns off both the cap and the move above.
URect OptionMenuListingView::placeListing(const URect& monitor, const URect& optionMenu, int32 count) {
    const FRect& area = monitor.rect;
    const int32 monitorHeight = area.getHeight();
    int32 height = count * kRowHeight + kListMargin;
    if (monitorHeight > 0) height = std::min(height, monitorHeight / 2);
    const FRect& below = optionMenu.rect;
    int32 top = below.bottom;
    const int32 room = area.bottom - below.bottom;
    if (monitorHeight > 0 && height > room) {
        if (int64(room) * 100 >= int64(monitorHeight) * kMinBelowPercent)
            height = room;
        else
            top = below.top - height;
    }
    return URect(FRect(below.left, top, below.left + below.getWidth(), top + height));
}

bool OptionMenuListingView::openOptionMenuListing(const URect& rect, UOptionMenu* optionMenu, UWindow*) {
    if (openListing || !optionMenu) return false;
    UMenu* menu = optionMenu->getMenu();
    if (!menu || menu->countItems() < 1) return false;
    URect area;
    UDesktop* desktop = UDesktop::instance();
    const UPoint corner(rect.rect.left, rect.rect.top);
    if (desktop) {
        const int32 monitor = desktop->findMonitor(corner);
        // If no monitor is found at the corner, or its rectangle can't be read, the screen
        // rectangle serves instead.
        if (monitor < 0 || !desktop->getMonitorRect(monitor, area, true)) desktop->getScreenRect(area);
    }
    const URect frame = placeListing(area, rect, menu->countItems());
    auto* popup = new UPopupWindow(frame, 0, nullptr);
    auto* listing = new OptionMenuListingView(
        URect(FRect(0, 0, frame.rect.getWidth(), frame.rect.getHeight())), optionMenu->getValue(), menu);
    if (!popup->addSubView(listing)) {
        listing->release();
        popup->release();
        return false;
    }
    // Fully transparent before it opens, so that the popup doesn't flash up ahead of the first
    // fade step.
    popup->setOpacity(0.f);
    if (!popup->open()) {
        // The listing's reference went to the popup with addSubView, so the popup alone is
        // released here.
        popup->release();
        return false;
    }
    // Set after open has succeeded, so a failed attempt doesn't block the next one.
    openListing = listing;
    fadeListingWindow(popup, kListingFadeIn);
    return true;
}
