#include "sequencer/ui/controls/lists/umatrixdef.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/controls/lists/umatrixview.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/drawing/udrawdevice.h"
#include "sequencer/ui/skin/uidescription.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/win/urect.h"

CMOBJECT_REGISTER(UMatrixDef, CmObject, 0)

namespace {

// Left inset of the base cell text.
constexpr int32 kTextInset = 3;

} // namespace

UMatrixDef::UMatrixDef() {
    colors[kBackColor] = UColor(0xFFFFFFFFu);
    colors[kForeColor] = UColor(0xFF000000u);
    colors[kSelectColor] = UColor(int32(6));
    colors[kSelectTextColor] = UColor(0xFFFFFFFFu);
    colors[kSortedTextColor] = UColor(0xFF000000u);
    colors[kLineColor] = UColor(0xFFD0D0D0u);
    colors[6] = UColor(0xFF000000u);
    colors[kFocusColor] = UColor(int32(6));
    colors[8] = UColor(0xFF000000u);
    colors[kInactiveSelectColor] = UColor(0xFFA0A0A0u);
}

UMatrixDef::UMatrixDef(const UMatrixDef& other) : CmObject(other) {
    for (int32 i = 0; i < kColorSlotCount; ++i) colors[i] = other.colors[i];
}

UMatrixDef::~UMatrixDef() = default;

void UMatrixDef::setMatrixView(UMatrixView* matrixView) {
    view = matrixView;
}

void UMatrixDef::drawCell(UDrawDevice& port, const URect& rect, int32 column, int32 row) {
    String text;
    if (!getCellText(column, row, text) || text.isEmpty()) return;
    URect box(rect);
    box.rect.left += kTextInset;
    port.drawString(text.text16(), box, 1, 0);
}

bool UMatrixDef::getCellText(int32, int32, String&) {
    return false;
}

bool UMatrixDef::cellClicked(UMatrixView*, int32, int32, bool) {
    return false;
}

void UMatrixDef::setColors() {}

bool UMatrixDef::keyDown(const UKeyCode&) {
    return false;
}

void UMatrixDef::activate(bool) {}

const UColor& UMatrixDef::getColor(int32 slot) const {
    return colors[slot >= 0 && slot < kColorSlotCount ? slot : 0];
}

void UMatrixDef::setColor(int32 slot, const UColor& colour) {
    if (slot >= 0 && slot < kColorSlotCount) colors[slot] = colour;
}

bool UMatrixDef::setSchemeColor(int32 slot, const char8* name) {
    if (slot < 0 || slot >= kColorSlotCount || !name || !*name) return false;
    UColor found;
    if (UIWizard* wizard = UIWizard::current())
        if (UIDescription* description = wizard->getDescription())
            if (description->findColor(name, found)) {
                colors[slot] = found;
                return true;
            }
    UScheme* scheme = view ? view->getScheme() : UScheme::getDefaultScheme();
    if (!scheme) return false;
    if (scheme->findColor(name, found)) {
        colors[slot] = found;
        return true;
    }
    const int32 index = UScheme::getColorIndex(name);
    if (index < 0) return false;
    colors[slot] = scheme->getColor(index);
    return true;
}
