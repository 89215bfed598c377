/*
 * Turns a moving insertion point (x, y) into item rectangles and fills one view with the items.
 * The add methods take a rectangle from placeItem(), which reads the alignment and the current
 * line height, build the item and pass it to adopt(). Labels, buttons and text edits set the line
 * height as they are added, so a later line move depends on what was added last. Lists and frames
 * bring their own height and move down by it. startFromBottom() remembers where the top part
 * ended, and getFreeArea() then measures between the two parts.
 */
#include "sequencer/ui/views/uformlayouter.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/containers/cmcontainer.h"
#include "sequencer/ui/controls/displays/useparator.h"
#include "sequencer/ui/controls/lists/ustringlist.h"
#include "sequencer/ui/dialogs/uframe.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "sequencer/ui/views/ucontrol.h"
#include "sequencer/ui/views/ulabel.h"
#include "sequencer/ui/views/utextedit.h"
#include "sequencer/ui/views/uview.h"

#include <algorithm>
#include <memory>

CMOBJECT_REGISTER_ABSTRACT(UFormLayouter, CmObject, 0)

namespace {

// The scheme's measures the form uses.
enum FormMetric : int32 { kFormMargin = 0, kFormButtonHeight = 1, kFormButtonWidth = 2, kFormTextHeight = 3 };
constexpr int32 kFormTextFont = 1;

} // namespace

// The area is read once, so a later resize of the view is not followed. The margin must be known
// before x and y are set, and x matches the initial left alignment.
UFormLayouter::UFormLayouter(UView& view)
    : area(0, 0, view.getClientWidth(), view.getClientHeight()), view(&view) {
    margin = metric(kFormMargin);
    lineHeight = metric(kFormTextHeight);
    x = area.left + margin;
    y = area.top + margin;
}

int32 UFormLayouter::metric(int32 index) const {
    UScheme* scheme = view->getScheme();
    return scheme ? scheme->getMetric(index) : 0;
}

// Centre and spread both start in the middle: an area from 0 to 400 gives 200.
int32 UFormLayouter::lineStart() const {
    switch (alignment) {
    case kLeft:
        return area.left + margin;
    case kRight:
        return area.right - margin;
    default:
        return area.left + (area.right - area.left) / 2;
    }
}

void UFormLayouter::setAlignment(int16 value) {
    // Values are compared as a range, so the enumerators must stay contiguous from kCenter to
    // kSpread. Since y is kept, left and right items can share one line by switching the alignment
    // between them.
    if (value < kCenter || value > kSpread) return;
    alignment = value;
    x = lineStart();
}

void UFormLayouter::newLine() {
    // With a line height of 20 and a margin of 8 this moves 28 down. lineUp() undoes it exactly
    // only while the line height is unchanged.
    y += lineHeight + margin;
    x = lineStart();
}

void UFormLayouter::lineUp() {
    y -= lineHeight + margin;
    x = lineStart();
}

void UFormLayouter::halfLineDown() {
    // The half is rounded down: 17 + 8 = 25 moves by 12, so two half lines can fall one short of a
    // full one.
    y += (lineHeight + margin) / 2;
    x = lineStart();
}

void UFormLayouter::halfLineUp() {
    y -= (lineHeight + margin) / 2;
    x = lineStart();
}

void UFormLayouter::moveDown(int32 d) {
    y += d;
    x = lineStart();
}

void UFormLayouter::moveUp(int32 d) {
    y -= d;
    x = lineStart();
}

void UFormLayouter::startFromTop() {
    y = area.top + margin;
    x = lineStart();
}

void UFormLayouter::startFromBottom(int32 h) {
    savedTop = y;
    // With a bottom of 300, a line height of 24 and a margin of 8, h -1 gives y 268, while h 50
    // gives 242.
    y = h == -1 ? area.bottom - lineHeight - margin : area.bottom - margin - h;
    x = lineStart();
}

// Left alignment runs x rightwards and right alignment runs it leftwards: at x 8 with a margin of
// 8, a width of 100 covers 8 to 108 and the next item starts at 116. In the other alignments x
// stays put, so a second item on the same line would cover the first.
void UFormLayouter::placeItem(int32 width, FRect& out) {
    switch (alignment) {
    case kLeft:
        out = FRect(x, y, x + width, y + lineHeight);
        x += width + margin;
        break;
    case kRight:
        out = FRect(x - width, y, x, y + lineHeight);
        x -= width + margin;
        break;
    default:
        out = FRect(x - width / 2, y, x + width / 2, y + lineHeight);
        break;
    }
}

void UFormLayouter::placeFullWidth(int32 height, FRect& out) {
    placeItem(fullWidth(), out);
    // The line height from placeItem() is replaced by the item's own height, and passItem() then
    // moves down by that height.
    out.bottom = out.top + height;
    passItem(height);
}

bool UFormLayouter::placeRest(FRect& out) {
    if (alignment == kLeft) {
        out = FRect(x, y, area.right - margin, y + lineHeight);
        // The line now counts as used up; the next item needs a line move first.
        x = area.right - margin;
        return true;
    }
    if (alignment == kRight) {
        out = FRect(area.left + margin, y, x, y + lineHeight);
        x = area.left + margin;
        return true;
    }
    return false;
}

void UFormLayouter::placeRow(int32 width, FRect* rects, int32 count) {
    if (!rects || count <= 0) return;
    switch (alignment) {
    case kLeft:
    case kRight:
        for (int32 i = 0; i < count; i++) placeItem(width, rects[i]);
        break;
    case kCenter: {
        // Centred items keep the margin between them: three of 80 with a margin of 10 take 260, so
        // around x 200 they start at 70, 160 and 250.
        const int32 total = count * width + (count - 1) * margin;
        int32 left = x - total / 2;
        for (int32 i = 0; i < count; i++, left += width + margin)
            rects[i] = FRect(left, y, left + width, y + lineHeight);
        break;
    }
    default: {
        // Spread ignores the margin and shares the spare width equally, outer edges included:
        // three of 80 in 400 leave 160 for four gaps of 40, so they start at 40, 160 and 280.
        const int32 gap = (area.right - count * width - area.left) / (count + 1);
        int32 left = area.left + gap;
        for (int32 i = 0; i < count; i++, left += width + gap)
            rects[i] = FRect(left, y, left + width, y + lineHeight);
        break;
    }
    }
}

void UFormLayouter::getFreeArea(FRect& out) const {
    // A savedTop of -1 means the bottom was never started, so the free area runs from y down.
    // Otherwise it ends one margin above the current y, which should then be the top of the bottom
    // part.
    if (savedTop == -1)
        out = FRect(area.left + margin, y, area.right - margin, area.bottom - margin);
    else
        out = FRect(area.left + margin, savedTop, area.right - margin, y - margin);
}

void UFormLayouter::passItem(int32 height) {
    y += height + margin;
    x = lineStart();
}

void UFormLayouter::adopt(UView* item, uint32 attach) {
    // Zero leaves the item's own attachment as it is.
    if (attach) item->setAttach(attach);
    if (!view->addSubView(item)) item->release();
}

ULabel* UFormLayouter::addText(const char16* text, uint32 attach) {
    int32 width = 0;
    if (UScheme* scheme = view->getScheme())
        width = scheme->getFont(kFormTextFont).getStringWidth(text ? text : u"");
    ULabel* label = addLabel(width, text, attach);
    if (!label) label = addLabel(area.getWidth(), text, attach);
    return label;
}

ULabel* UFormLayouter::addLabel(int32 width, const char16* text, uint32 attach) {
    // Set before placeItem(), which takes the rectangle's height from it.
    lineHeight = metric(kFormTextHeight);
    FRect rect;
    placeItem(width, rect);
    const int32 textStyle = (alignment == kLeft || alignment == kRight) ? ULabel::kLeft : 0;
    auto* label = new ULabel(URect(rect), text, textStyle, ULabel::kAutoWidth);
    adopt(label, attach);
    return label;
}

UView* UFormLayouter::addButton(const char16* title, uint32 attach, int32 tag) {
    return addButtonWithWidth(metric(kFormButtonWidth), title, attach, tag);
}

UView* UFormLayouter::addButtonWithWidth(int32 width, const char16* title, uint32 attach, int32 tag) {
    // The button height stays in force for the following line moves until another item changes it.
    lineHeight = metric(kFormButtonHeight);
    FRect rect;
    placeItem(width, rect);
    UScheme* scheme = view->getScheme();
    UView* button =
        scheme ? scheme->createControl(UScheme::kTextButton, URect(rect), 0, nullptr, title) : nullptr;
    if (!button) return nullptr;
    // The tag exists only on controls, so the type is checked before the cast.
    if (button->isTypeOf("UControl")) static_cast<UControl*>(button)->setTag(tag);
    adopt(button, attach);
    return button;
}

UTextEdit* UFormLayouter::addTextEdit(int32 width, UValue* value, const char16* text, const char16* name,
                                      uint32 attach) {
    lineHeight = metric(kFormTextHeight);
    FRect rect;
    placeItem(width, rect);
    // The code-built field keeps the placed rectangle; name names the view, it is no caption.
    const String viewName(name ? name : u"");
    auto* own = value ? nullptr : new UStringValue(text);
    auto* edit = new UTextEdit(URect(rect), value ? value : own, name ? viewName.text8() : nullptr);
    // Gives up this method's own reference on the value it made; a value passed in by the caller
    // is not released here.
    if (own) own->release();
    adopt(edit, attach);
    newLine();
    return edit;
}

UTextEdit* UFormLayouter::addFullWidthTextEdit(UValue* value, const char16* text, const char16* name,
                                               uint32 attach) {
    return addTextEdit(fullWidth(), value, text, name, attach);
}

UView* UFormLayouter::addSeparatorLine() {
    // The line ignores the side margins. With a margin of 8 and y 100 it covers 104 to 108, and y
    // ends at 116.
    y += margin / 2;
    auto* line = new USeparator(URect(FRect(area.left, y, area.right, y + margin / 2)));
    adopt(line, 0);
    y += margin + margin / 2;
    x = lineStart();
    return line;
}

UStringList* UFormLayouter::addStringList(int32 width, int32 height) {
    FRect rect;
    placeItem(width, rect);
    // Only the top and sides come from the current line; the list's height replaces the line
    // height, which itself stays unchanged.
    rect.bottom = rect.top + height;
    auto* list = new UStringList(URect(rect), kStringListStyle);
    adopt(list, 0);
    passItem(height);
    return list;
}

UStringList* UFormLayouter::addFullWidthStringList(int32 height) {
    return addStringList(fullWidth(), height);
}

UFrame* UFormLayouter::addFrame(int32 width, int32 height, int32 style, const char16* title) {
    FRect rect;
    placeItem(width, rect);
    rect.bottom = rect.top + height;
    auto* frame = new UFrame(URect(rect), style, title);
    adopt(frame, 0);
    passItem(height);
    return frame;
}

UFrame* UFormLayouter::addFullWidthFrame(int32 height, int32 style, const char16* title) {
    return addFrame(fullWidth(), height, style, title);
}

int32 UFormLayouter::equalizeWidths(const CmContainer& views, UView* target, int32 minimum) {
    // The first pass must finish before the second, as the last view may be the widest: widths 60
    // and 90 with a minimum of 75 make both 90.
    int32 width = minimum;
    {
        std::unique_ptr<CmIterator> it(views.newIterator());
        while (!it->isDone())
            width = std::max(width, static_cast<UView*>(it->next())->getFrameRect().rect.getWidth());
    }
    int32 farRight = 0;
    bool any = false;
    std::unique_ptr<CmIterator> it(views.newIterator());
    while (!it->isDone()) {
        auto* item = static_cast<UView*>(it->next());
        FRect r = item->getFrameRect().rect;
        if (r.getWidth() != width) {
            r.right = r.left + width;
            item->setSize(URect(r), false);
        }
        if (target) target->addSubView(item);
        // The first right edge is taken as it is, so edges below zero are answered correctly; an
        // empty list gives 0.
        farRight =
            any ? std::max(farRight, item->getFrameRect().rect.right) : item->getFrameRect().rect.right;
        any = true;
    }
    return farRight;
}
