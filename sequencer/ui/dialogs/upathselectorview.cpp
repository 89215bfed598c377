// The folder path view with its browse button.
#include "sequencer/ui/dialogs/upathselectorview.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/files/fpathtext.h"
#include "sequencer/ui/controls/buttons/utextbutton.h"
#include "sequencer/ui/dialogs/ufileselector.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/views/ulabel.h"
#include "sequencer/ui/views/utextdisplay.h"
#include "sequencer/win/urect.h"

// Registers the class under UView; nothing else in this file refers to the registration.
CMOBJECT_REGISTER(UPathSelectorView, UView, 0)

namespace {

// The label column beside the path, the gap between the parts.
constexpr int32 kSelectorTitleWidth = 100;
constexpr int32 kSelectorGap = 4;
constexpr uint32 kSelectorDisplayStyle =
    UTextDisplay::kBorder | UTextDisplay::kNoTitle | UTextDisplay::kFitPath;

// Takes the size from the active scheme, falling back to `fallback` when there is no scheme or its
// metric is zero or negative, so `build` never lays out a button of no size.
int32 selectorMetric(int32 index, int32 fallback) {
    UScheme* scheme = UScheme::getActiveScheme(UScheme::getDefaultScheme());
    const int32 value = scheme ? scheme->getMetric(index) : 0;
    return value > 0 ? value : fallback;
}

URect selectorRect(int32 left, int32 top, int32 right, int32 bottom) {
    return URect(FRect(left, top, right, bottom));
}

} // namespace

// Builds no child views: `shown` and `browse` stay null, which is why the destructor, `refresh`,
// `getShownText` and `notify` test them.
UPathSelectorView::UPathSelectorView() : path(FPath::kFolder) {}

UPathSelectorView::UPathSelectorView(const URect& rect, int32 newStyle, const FNPath* start,
                                     const char16* title, const char16* buttonText)
    : UView(rect, title), style(newStyle), path(FPath::kFolder), titleText(title ? title : u"") {
    // Must come before `build`, which reads `hasPath` and `path` for the first text.
    if (start) {
        path.assign(*start);
        hasPath = true;
    }
    build(rect, title, buttonText);
}

// The browse value is detached before its release, so that it no longer points at this view if
// something else still holds it.
UPathSelectorView::~UPathSelectorView() {
    if (browse) {
        browse->setController(nullptr, kBrowseTag, false);
        browse->release();
    }
    if (shown) shown->release();
}

void UPathSelectorView::build(const URect& rect, const char16* title, const char16* buttonText) {
    const int32 width = rect.rect.getWidth();
    const int32 height = rect.rect.getHeight();
    const int32 buttonHeight = selectorMetric(UScheme::kButtonHeight, 20);
    const int32 buttonWidth = selectorMetric(UScheme::kButtonWidth, 80);
    int32 top = 0;
    int32 left = 0;
    // With width 400 and the fallback button width 80, a title beside the path takes 0 to 100, the
    // path 104 to 316 and the button 320 to 400. With the title above, the path starts at 0, one
    // button height down.
    if (title && title[0]) {
        if (style & kTitleAbove) {
            addSubView(new ULabel(selectorRect(0, 0, width, buttonHeight), title, ULabel::kLeft, 0));
            top = buttonHeight;
        } else {
            addSubView(
                new ULabel(selectorRect(0, 0, kSelectorTitleWidth, buttonHeight), title, ULabel::kLeft, 0));
            left = kSelectorTitleWidth + kSelectorGap;
        }
    }
    // The row is cut at the view's bottom edge: top 20 and button height 20 in a view 30 high give
    // 30, not 40.
    const int32 bottom = top + buttonHeight > height ? height : top + buttonHeight;
    const int32 buttonLeft = width - buttonWidth > left ? width - buttonWidth : left;
    shown = new UStringValue(hasPath ? displayTextOf(path).text16() : u"");
    addSubView(new UTextDisplay(selectorRect(left, top, buttonLeft - kSelectorGap, bottom),
                                kSelectorDisplayStyle, shown, nullptr));
    browse = new UValue;
    // Routes the button's presses to `notify`, which recognises them by comparing the sender with
    // `browse`.
    browse->setController(this, kBrowseTag, false);
    addSubView(new UTextButton(selectorRect(buttonLeft, top, width, bottom), browse, buttonText, 0));
}

// Leaves `out` untouched when there is no path.
bool UPathSelectorView::getPath(FNPath& out) const {
    if (!hasPath) return false;
    out.assign(path);
    return true;
}

// Null only clears `hasPath`; the old contents stay in `path`, so each reader has to check
// `hasPath` first.
void UPathSelectorView::setPath(const FNPath* newPath) {
    hasPath = newPath != nullptr;
    if (newPath) path.assign(*newPath);
    refresh();
}

void UPathSelectorView::refresh() {
    if (shown) shown->setString(hasPath ? displayTextOf(path).text16() : u"");
}

// The static empty string gives the returned reference something lasting to refer to when no views
// were built.
const String& UPathSelectorView::getShownText() const {
    static const String none;
    return shown ? shown->getString() : none;
}

FNPath* UPathSelectorView::chooseFolder() {
    return UFileSelector::selectFolder(nullptr, titleText.text16(), hasPath ? &path : nullptr);
}

// Reacts only to a change to a nonzero browse value; the rest goes to the base class, including
// any change reported by the reset below.
void UPathSelectorView::notify(CmObject* sender, int32 message) {
    if (sender != browse || message != UValue::kChanged || !browse || browse->getValue() == 0) {
        UView::notify(sender, message);
        return;
    }
    // Reset before the selector runs, so that the next press is a change from zero again.
    browse->setValue(0);
    // The caller owns the returned path: `setPath` copies it, then it is released. Null leaves the
    // current path as it was.
    if (FNPath* chosen = chooseFolder()) {
        setPath(chosen);
        chosen->release();
    }
}
