/*
 * Ties a tool-bar or popup switch to one tool, so that the switch's value, the tool's current
 * option and the option menu stay in step. Messages arrive in `notify`: one from the tool
 * refreshes the icon, one from the button's own value tells the tool whether it is current. A
 * press goes to the plain switch until the value is at its maximum; from then on it runs the
 * option menu, whose result `optionChosen` turns into a new option or a palette. Frame and client
 * area differ by the option strip, so sizing, drawing and menu placement all depend on
 * `updateClientRect`.
 */
#include "sequencer/ui/tools/window/gtoolbutton.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"
#include "sequencer/ui/graphics/drawing/upen.h"
#include "sequencer/ui/localization/ftranslator.h"
#include "sequencer/ui/tools/window/gtool.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/values/uvalue.h"

CMOBJECT_REGISTER(GToolButton, UIconSwitch, 0)

namespace {

// The marker's colour: made once from the scheme's colour name and kept for the process.
const UColor& toolButtonMarkerColor(UScheme* scheme) {
    static UColor colour;
    static bool made = false;
    // A call without a scheme returns the default colour and leaves `made` false, so the first
    // call that has a scheme still does the lookup.
    if (!made && scheme) {
        scheme->findColor(GToolButton::kMarkerColorName, colour);
        made = true;
    }
    return colour;
}

} // namespace

GToolButton::GToolButton() = default;

GToolButton::GToolButton(const URect& frame, UBitmap* background, GTool* tool, uint32 style, UValue* value)
    : UIconSwitch(frame, background, tool ? tool->getIcon() : nullptr, nullptr, style | kButtonStyle, value),
      tool(tool) {
    if (tool) {
        const char16* title = tool->getTitle();
        if (title && title[0]) setName(title);
        tool->addDependent(this);
    }
    showToolIcon();
    if (UValue* own = getValue()) own->setFlag(UValue::kNotifyImmediately, true);
    // The strip is added to the frame only, and `updateClientRect` takes the same amount off
    // again: a button made 24 high gets a 29-high frame and keeps a 24-high client area.
    if (!isPopupButton()) {
        URect taller(getFrameRect().rect);
        taller.rect.bottom += kOptionStripHeight;
        setSize(taller, false);
    }
}

GToolButton::GToolButton(const GToolButton& other) : UIconSwitch(other), tool(other.tool) {
    if (tool) {
        tool->addRef();
        tool->addDependent(this);
    }
}

GToolButton::~GToolButton() {
    if (tool) {
        // The dependency goes first, because the release may drop the last reference and the tool
        // could not be used after it.
        tool->removeDependent(this);
        tool->release();
    }
}

void GToolButton::showToolIcon() {
    if (!tool) return;
    UBitmap* icon = nullptr;
    // The index is -1 when no option has the current tag; `getOptionAt` then gives null and the
    // tool's own icon is used. When neither has an icon, the button keeps the one it shows.
    if (GToolOption* option = tool->getOptionAt(tool->getOptionIndex())) icon = option->getIcon();
    if (!icon) icon = tool->getIcon();
    if (icon && icon != getCurrentIcon()) setIcon(icon);
}

void GToolButton::notify(CmObject* sender, int32 message) {
    if (tool && sender == tool) {
        showToolIcon();
        return;
    }
    // The tool passes this on to an open palette, which then shows or clears its choice. The
    // switch's own handling must still follow, so there is no return here.
    if (sender && sender == getValue() && tool) tool->toolActivated(getValue()->getValue() != 0);
    UIconSwitch::notify(sender, message);
}

void GToolButton::updateClientRect() {
    const FRect& frame = getFrameRect().rect;
    const int32 strip = isPopupButton() ? 0 : kOptionStripHeight;
    clientRect = URect(FRect(0, 0, frame.getWidth(), frame.getHeight() - strip));
}

bool GToolButton::showsOptionMarker() const {
    UValue* own = getValue();
    return tool && own && !isPopupButton() && tool->countOptions() > 0 && own->getValue() == own->getMax();
}

bool GToolButton::drawFrame(const URect& update) {
    const bool drawn = UView::drawFrame(update);
    if (!showsOptionMarker()) return drawn;
    UScheme* scheme = getScheme();
    if (!scheme) return drawn;
    UDrawPort port(this);
    port.setFrameOrigin();
    // The marker straddles the client's lower edge: with a client height of 24 the band runs from
    // 22 to 26, two pixels over the content and two in the strip. That is why the port works from
    // the frame's origin.
    const int32 bottom = clientRect.rect.bottom;
    const URect band(FRect(clientRect.rect.left, bottom - 2, clientRect.rect.right, bottom + 2));
    port.setPen(UPen(toolButtonMarkerColor(scheme)));
    scheme->drawElement(port, band, kMarkerElement, nullptr);
    return drawn;
}

bool GToolButton::getTooltip(String& out, const UPoint*) {
    out = tool ? tool->getName() : String();
    return !out.isEmpty();
}

CmObject* GToolButton::findTarget() const {
    if (UValue* own = getValue())
        if (CmObject* controller = own->getController()) return controller;
    UView* parentView = getParent();
    if (parentView && parentView->isTypeOf("UControl"))
        if (UValue* parentValue = static_cast<UControl*>(parentView)->getValue())
            return parentValue->getController();
    return nullptr;
}

UMenu* GToolButton::makeOptionMenu(int32 current) const {
    auto* menu = new UMenu;
    const int32 count = tool ? tool->countOptions() : 0;
    for (int32 i = 0; i < count; ++i) {
        GToolOption* option = tool->getOptionAt(i);
        // Entries carry the option's index, not its tag, because `optionChosen` works with
        // positions.
        UMenuItem* item = menu->addItem(option->getName(), i, nullptr);
        if (!item) continue;
        item->setIconImage(option->getIcon());
        if (i == current) item->setChecked(true);
    }
    // The two extra entries are numbered after the options: with three options the separator is 3
    // and the palette entry 4, so `optionChosen` can tell them apart by comparing with the option
    // count.
    if (tool && (tool->getFlags() & GTool::kOpenAsPalette)) {
        menu->addItem(String(UMenuItem::kSeparatorTitle), count, nullptr);
        menu->addItem(String(FTranslator::instance()->translate(kOpenAsPaletteText)), count + 1, nullptr);
    }
    return menu;
}

void GToolButton::optionChosen(int32 chosen, int32 current, CmObject* target) {
    if (!tool) return;
    const int32 count = tool->countOptions();
    if (chosen >= 0 && chosen < count) {
        if (chosen == current) return;
        tool->setOptionByIndex(chosen);
        // Told after the tool has changed, so the target reads the new option from it. A choice of
        // -1 meets neither condition and changes nothing.
        if (target) target->notify(tool, 1);
    } else if (chosen >= count) {
        // The palette: through the tool, which keeps to one palette and may open its own.
        tool->openToolPanel(target);
    }
}

bool GToolButton::onMouseDown(const UPoint& where) {
    UValue* own = getValue();
    // A button that is off must take the normal press, which makes its tool current; only a
    // further press reaches the menu.
    if (!tool || !own || own->getValue() != own->getMax() || tool->countOptions() == 0)
        return UIconSwitch::onMouseDown(where);
    int32 current = tool->getOptionIndex();
    if (current < 0 || current >= tool->countOptions()) current = 0;
    UMenu* menu = makeOptionMenu(current);
    UPoint corner(0, getClientHeight());
    clientToScreen(corner);
    const int32 chosen = menu->popup(corner, current, nullptr, UMenu::kNoDefaultTag, nullptr, this);
    menu->release();
    optionChosen(chosen, current, findTarget());
    return true;
}

bool GToolButton::onFrameMouseDown(const UPoint& where) {
    return onMouseDown(where);
}
