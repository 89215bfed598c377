// The window side of the preferences (ipreferenceviews.h), installed while static data is
// initialised: the control of each kind of value preference, built from the scheme's standard
// controls and sized in width units, the path preference's folder selector, and the preferences
// dialog (gpreferenceeditor.h), run modally.
#include "sequencer/base/strings/ftranslatedstring.h"
#include "sequencer/base/strings/translatedliteral.h"
#include "sequencer/ui/controls/displays/upassworddisplay.h"
#include "sequencer/ui/controls/sliders/uslider.h"
#include "sequencer/ui/dialogs/uframe.h"
#include "sequencer/ui/dialogs/upathselectorview.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/preferences/gpreference.h"
#include "sequencer/ui/preferences/gpreferencemanager.h"
#include "sequencer/ui/preferences/ipreferenceviews.h"
#include "sequencer/ui/preferences/window/gpreferenceeditor.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/views/ulabel.h"
#include "sequencer/ui/views/utextdisplay.h"
#include "sequencer/ui/views/utextedit.h"
#include "sequencer/ui/views/uvaluebox.h"
#include "sequencer/ui/window/popups/uoptionmenu.h"
#include "sequencer/win/urect.h"

namespace {

TRANSLATED(kMinimumText, "min");
TRANSLATED(kMaximumText, "max");
TRANSLATED(kBrowseText, "Browse...");

// The style words of the controls.
constexpr uint32 kBorderStyle = 1;
constexpr uint32 kPreferenceSliderStyle = 0x408;
constexpr uint32 kValueDisplayStyle = 0x202;
constexpr int32 kFramedSliderFrameStyle = 3;
constexpr int32 kPathSelectorStyle = 33;
// Both label styles reach rowLabel as its alignment argument. "min" has a value of its own, while
// "max" and the title share the other.
constexpr int32 kRowLabelStyle = 1;
constexpr int32 kMinimumLabelStyle = 2;
// The slider row's fixed parts: the "min" and "max" labels are 20 pixels wide, the slider ends
// 46 pixels short of two units, "max" starts 3 pixels after it, the title 10 after "max".
constexpr int32 kRowLabelWidth = 20;
constexpr int32 kRowSliderShortening = 46;
constexpr int32 kRowMaxGap = 3;
constexpr int32 kRowTitleGap = 10;

// Falls back to the default scheme when none is active. The result is still tested for null by
// everything here that uses it.
UScheme* scheme() {
    return UScheme::getActiveScheme(UScheme::getDefaultScheme());
}

// Without a scheme each metric is 0, so margins vanish and heights taken from metrics collapse to
// nothing, but the layout code needs no null test of its own.
int32 metric(int32 index) {
    UScheme* active = scheme();
    return active ? active->getMetric(index) : 0;
}

URect rectOf(int32 left, int32 top, int32 right, int32 bottom) {
    return URect(FRect(left, top, right, bottom));
}

// The font and colour are set only when a scheme exists; otherwise the label keeps what its
// constructor gave it. All three labels of the slider row come from here, so they look alike.
ULabel* rowLabel(const URect& frame, const char16* text, int32 alignment) {
    auto* label = new ULabel(frame, text, alignment, 0);
    UScheme* active = scheme();
    if (active) label->setFont(UScheme::getFontIndex("tinylabel"), active->getColor(UScheme::kLabelColor), 0);
    return label;
}

// "min", a slider, "max", then the title, over the rect's height, from its left edge.
UView* sliderRow(const GPreferenceValue& preference, UValue& edit, const URect& rect) {
    const FRect& area = rect.rect;
    const int32 height = area.getHeight();
    const int32 unit = GPreferenceValue::getWidthUnit();
    auto* row = new UView(rect, nullptr);
    const int32 sliderLeft = kRowLabelWidth;
    // With a width unit of 100 the slider runs from 20 to 174, "max" from 177 to 197 and the title
    // starts at 207. The unit must be above 23, or the slider has no positive width left.
    const int32 sliderRight = kRowLabelWidth + 2 * unit - kRowSliderShortening;
    row->addSubView(rowLabel(rectOf(0, 0, kRowLabelWidth, height), FTranslatedString::get(kMinimumText),
                             kMinimumLabelStyle));
    row->addSubView(new USlider(rectOf(sliderLeft, 0, sliderRight, height), kPreferenceSliderStyle, &edit));
    const int32 maxLeft = sliderRight + kRowMaxGap;
    row->addSubView(rowLabel(rectOf(maxLeft, 0, maxLeft + kRowLabelWidth, height),
                             FTranslatedString::get(kMaximumText), kRowLabelStyle));
    const int32 titleLeft = maxLeft + kRowLabelWidth + kRowTitleGap;
    // The title takes whatever width is left over. In an area no wider than titleLeft (207 for a
    // unit of 100) it is dropped, as its rectangle would be empty or inverted.
    if (titleLeft < area.getWidth())
        row->addSubView(rowLabel(rectOf(titleLeft, 0, area.getWidth(), height),
                                 preference.getTitle().text16(), kRowLabelStyle));
    row->sizeToContent(0, 0);
    return row;
}

// A frame titled with the title: a slider two units wide over a read-only display of the value.
UView* framedSlider(const GPreferenceValue& preference, UValue& edit, const URect& rect) {
    const int32 margin = metric(UScheme::kMargin);
    const int32 width = 2 * GPreferenceValue::getWidthUnit();
    const int32 height = rect.rect.getHeight();
    // The height of rect counts for one line, and the frame holds two. With a unit of 100, a
    // margin of 10 and a height of 20 it is 220 by 60, the slider spans 10 to 30 vertically and
    // the display 30 to 50.
    auto* frame = new UFrame(rectOf(0, 0, width + 2 * margin, 2 * height + 2 * margin),
                             kFramedSliderFrameStyle, preference.getTitle().text16());
    frame->addSubView(
        new USlider(rectOf(margin, margin, margin + width, margin + height), kPreferenceSliderStyle, &edit));
    frame->addSubView(new UTextDisplay(rectOf(margin, margin + height, margin + width, margin + 2 * height),
                                       kValueDisplayStyle, &edit, nullptr));
    frame->sizeToContent(margin, margin);
    // The frame was built at the origin, so the holder supplies the position from rect. It is then
    // fitted to the frame, so the view returned can be taller than the rect asked for; stack
    // further controls by its actual size.
    auto* holder =
        new UView(rectOf(rect.rect.left, rect.rect.top, rect.rect.right, rect.rect.bottom), nullptr);
    holder->addSubView(frame);
    holder->sizeToContent(0, 0);
    return holder;
}

// The one implementation of the interface in this file. It has no state: the views it makes are
// handed to the caller, and the path methods get the selector passed back in.
class UPreferenceViews : public IPreferenceViews {
public:
    UPreferenceViews() { IPreferenceViews::install(this); }
    ~UPreferenceViews() {
        // Unregisters only itself. If another implementation was installed later, that one stays
        // in place.
        if (IPreferenceViews::instance() == this) IPreferenceViews::install(nullptr);
    }
    // The registration is tied to one object's address, and a copy would not be the installed
    // instance, so copying is ruled out.
    UPreferenceViews(const UPreferenceViews&) = delete;
    UPreferenceViews& operator=(const UPreferenceViews&) = delete;

    // Picks the control by the preference's control kind and binds it to edit, not to the
    // preference itself. Returns null for an unknown kind, and for a check box or button when
    // there is no scheme to create it, so callers must test the result.
    UView* makeValueView(GPreferenceValue& preference, UValue& edit, const URect& rect) override {
        const char16* title = preference.getTitle().text16();
        const int32 unit = GPreferenceValue::getWidthUnit();
        // Set only for the text edit, value box and password cases, the controls built on
        // UTextDisplay. The other kinds ignore the preference's unit text.
        UTextDisplay* withUnit = nullptr;
        UView* made = nullptr;
        switch (preference.getControlKind()) {
        case GPreferenceValue::kCheckBox: {
            // The height comes from the scheme and the bottom of rect is ignored; the width of
            // rect is kept.
            URect box = rectOf(rect.rect.left, rect.rect.top, rect.rect.right,
                               rect.rect.top + metric(UScheme::kCheckBoxHeight));
            UScheme* active = scheme();
            made = active ? active->createControl(UScheme::kCheckBox, box, 0, &edit, title) : nullptr;
            break;
        }
        case GPreferenceValue::kTextEdit:
            made = withUnit = new UTextEdit(rect, kBorderStyle, &edit, title, 2 * unit);
            break;
        case GPreferenceValue::kOptionMenu: {
            // The value part (text and arrow) two units wide, the title beside it: the control
            // fits itself to its content again once its full width has the text width set.
            auto* menu = new UOptionMenu(rect, kBorderStyle, &edit, title, 0);
            menu->setSize(rect, false);
            menu->setTextWidth(2 * unit);
            menu->sizeToContent(0, 0);
            made = menu;
            break;
        }
        case GPreferenceValue::kValueBox:
            // One width unit for the value here, against two for text, menu and password controls.
            made = withUnit = new UValueBox(rect, kBorderStyle, &edit, title, unit);
            break;
        case GPreferenceValue::kSliderRow:
            made = sliderRow(preference, edit, rect);
            break;
        case GPreferenceValue::kFramedSlider:
            made = framedSlider(preference, edit, rect);
            break;
        case GPreferenceValue::kButton: {
            URect button =
                rectOf(rect.rect.left, rect.rect.top, rect.rect.left + metric(UScheme::kButtonWidth),
                       rect.rect.top + metric(UScheme::kButtonHeight));
            UScheme* active = scheme();
            made = active ? active->createControl(UScheme::kTextButton, button, 0, &edit, title) : nullptr;
            // The control is null without a scheme, so it must be tested before it is sized and
            // attached.
            if (made) {
                made->sizeToContent(0, 0);
                made->setAttach(UView::kAttachLeft);
            }
            break;
        }
        case GPreferenceValue::kPassword:
            made = withUnit = new UPasswordDisplay(rect, kBorderStyle, &edit, title, 2 * unit);
            break;
        default:
            return nullptr;
        }
        if (withUnit && !preference.getUnit().isEmpty()) withUnit->setUnit(preference.getUnit().text16());
        return made;
    }

    // The selector is two button heights tall whatever the height of rect: a button height of 20
    // gives 40. The path pointer is passed on unchanged.
    UView* makePathView(GPathPreference& preference, const FNPath* path, const URect& rect) override {
        URect frame = rectOf(rect.rect.left, rect.rect.top, rect.rect.right,
                             rect.rect.top + 2 * metric(UScheme::kButtonHeight));
        return new UPathSelectorView(frame, kPathSelectorStyle, path, preference.getTitle().text16(),
                                     FTranslatedString::get(kBrowseText));
    }
    // Returns false for a null view or one of another type, and out is then not touched. The type
    // test must come before the static_cast, which checks nothing itself; the string has to match
    // the class name.
    bool getSelectedPath(UView* selector, FNPath& out) override {
        return selector && selector->isTypeOf("UPathSelectorView") &&
               static_cast<UPathSelectorView*>(selector)->getPath(out);
    }
    // Does nothing for a null view or one of another type, with the same test before the cast.
    void showPath(UView* selector, const FNPath& path) override {
        if (selector && selector->isTypeOf("UPathSelectorView"))
            static_cast<UPathSelectorView*>(selector)->setPath(&path);
    }
    bool runEditor(GPreferenceManager& manager, const char16* pageName) override {
        // A name that matches no page opens the remembered one.
        const int32 index = GPreferenceEditor::findPage(manager.getTree(), pageName);
        // The name must be the whole path: for a page "Editing" inside a folder "General",
        // "General-Editing" matches and "Editing" alone gives -1.
        auto* dialog = new GPreferenceEditor(&manager, index);
        // Blocks until the dialog closes, so the borrowed manager outlives it. The release
        // afterwards gives up the reference from new, and the dialog's destructor remembers the
        // selected page.
        dialog->run();
        dialog->release();
        // True means that the dialog was run, not that the user chose OK; Cancel gives the same
        // result.
        return true;
    }
};

// Constructing this object is what installs the views. Initialisation order between source files
// is not fixed, so static initialisers elsewhere cannot count on it. Nothing refers to it by name,
// so a linker may drop this file if it is packed into a static library.
UPreferenceViews preferenceViews;

} // namespace
