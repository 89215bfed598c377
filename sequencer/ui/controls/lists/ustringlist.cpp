#include "sequencer/ui/controls/lists/ustringlist.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"
#include "sequencer/ui/graphics/drawing/upen.h"
#include "sequencer/ui/graphics/fonts/ufont.h"

CMOBJECT_REGISTER(UStringList, UView, 0)

namespace {

// The text's distance from the row's left and right ends.
constexpr int32 kStringListPadding = 4;

const UColor& stringListFrameColour() {
    static const UColor colour(uint32(0xFF8C8C8C));
    return colour;
}
const UColor& stringListTextColour() {
    static const UColor colour(uint32(0xFF000000));
    return colour;
}
const UColor& stringListHighlightColour() {
    static const UColor colour(uint32(0xFF3465A4));
    return colour;
}

} // namespace

UStringList::UStringList() = default;

UStringList::UStringList(const URect& frame, uint32 listStyle) : UView(frame, nullptr), style(listStyle) {}

void UStringList::addString(const char16* text) {
    strings.emplace_back(text ? text : u"");
    invalidate();
}

bool UStringList::removeString(int32 index) {
    if (index < 0 || index >= countStrings()) return false;
    strings.erase(strings.begin() + index);
    if (selectedRow == index)
        selectedRow = -1;
    else if (selectedRow > index)
        selectedRow--;
    invalidate();
    return true;
}

void UStringList::removeAll() {
    strings.clear();
    selectedRow = -1;
    invalidate();
}

const String* UStringList::getString(int32 index) const {
    if (index < 0 || index >= countStrings()) return nullptr;
    return &strings[static_cast<size_t>(index)];
}

void UStringList::setRowHeight(int32 height) {
    rowHeight = height < 1 ? 1 : height;
    invalidate();
}

void UStringList::setBackgroundColor(uint32 argb) {
    background = argb;
    invalidate();
}

void UStringList::setFontSize(int32 size) {
    fontSize = size < 0 ? 0 : size;
    invalidate();
}

bool UStringList::setSelectedRow(int32 row) {
    if (row < -1 || row >= countStrings()) return false;
    if (row == selectedRow) return true;
    selectedRow = row;
    invalidate();
    return true;
}

int32 UStringList::findRowAt(const UPoint& where) const {
    if (where.y < 1) return -1;
    const int32 row = (int32(where.y) - 1) / rowHeight;
    return row < countStrings() ? row : -1;
}

bool UStringList::drawSubViews(const URect& update) {
    {
        UDrawPort port(this);
        const int32 width = getClientWidth();
        const URect whole(FRect(0, 0, width, getClientHeight()));
        const UColor field(background);
        port.setFillColor(field);
        port.fillRect(whole);
        port.setPen(UPen(stringListFrameColour()));
        port.frameRect(whole);
        UFont font;
        if (fontSize > 0) font.setSize(fontSize);
        for (int32 i = 0; i < countStrings(); ++i) {
            const int32 top = 1 + i * rowHeight;
            if (top >= getClientHeight()) break;
            const URect row(FRect(1, top, width - 1, top + rowHeight));
            if (i == selectedRow) {
                port.setFillColor(stringListHighlightColour());
                port.fillRect(row);
            }
            font.setColor(i == selectedRow ? field : stringListTextColour());
            port.setFont(font);
            const URect text(FRect(kStringListPadding, top, width - kStringListPadding, top + rowHeight));
            port.drawString(strings[size_t(i)].text16(), text, UDrawDevice::kLeft, 0);
        }
    }
    return UView::drawSubViews(update);
}

bool UStringList::onMouseDown(const UPoint& where) {
    const int32 row = findRowAt(where);
    if (row >= 0) setSelectedRow(row);
    return true;
}
