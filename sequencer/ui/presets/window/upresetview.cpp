/*
 * Builds a small preset panel: a titled frame holding a preset option menu and two push buttons.
 * The constructors and the copy all end in build, which sizes everything from scheme metrics, puts
 * the menu on the preset value and gives each button a UValue with this view as controller.
 * Pressing a button changes its UValue, which comes back through notify and becomes a store or
 * remove on the preset value. That value is not kept in a field but read back from the option menu
 * each time, so the menu has to exist before a button can do anything.
 */
#include "sequencer/ui/presets/window/upresetview.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstandardtexts.h"
#include "sequencer/base/strings/translatedliteral.h"
#include "sequencer/base/values/frect.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/dialogs/uframe.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/presets/fpresetpool.h"
#include "sequencer/ui/presets/upresetlistvalue.h"
#include "sequencer/ui/presets/window/upresetoptionmenu.h"
#include "sequencer/ui/values/uvalue.h"

CMOBJECT_REGISTER(UPresetView, UView, 0)

namespace {

TRANSLATED(kPresetViewTitle, "Presets");
TRANSLATED(kPresetViewStoreText, "Store");
// A reference to the shared text, not a copy. Binding it reads nothing, so it does not depend on
// the order in which static objects are constructed.
FTranslatedString& kPresetViewRemoveText = FStandardTexts::kRemove;

// The application's dialog scheme (the default scheme while there is none).
UScheme* presetViewScheme() {
    if (UScheme* scheme = UScheme::getDialogScheme()) return scheme;
    return UScheme::getDefaultScheme();
}

// Without a scheme every metric is 0, so the sizes shrink to their fixed parts instead of failing.
int32 presetViewMetric(int32 index) {
    UScheme* scheme = presetViewScheme();
    return scheme ? scheme->getMetric(index) : 0;
}

} // namespace

UPresetView::UPresetView() = default;

// The size functions are static because they run here, in the base initialiser, before the view
// exists.
UPresetView::UPresetView(const UPoint& origin, CmObject* object, const char16* listName, bool horizontal)
    : UView(URect(FRect(origin.x, origin.y, origin.x + getPreferredWidth(horizontal),
                        origin.y + getPreferredHeight(horizontal))),
            nullptr) {
    // Without a pool, or when the pool has no such list, the value is still made, with a null
    // list.
    FPresetList* list =
        FPresetPool::instance() ? FPresetPool::instance()->getPresetList(listName, 0) : nullptr;
    auto* value = new UPresetListValue(object, list, 0);
    build(value, horizontal);
    // Drops the reference from new; from here on the value lives by what the option menu holds.
    value->release();
}

UPresetView::UPresetView(const UPoint& origin, UPresetListValue* value, bool horizontal)
    : UView(URect(FRect(origin.x, origin.y, origin.x + getPreferredWidth(horizontal),
                        origin.y + getPreferredHeight(horizontal))),
            nullptr) {
    // The extra reference keeps the value alive through build, even if the caller's own hold on it
    // is weak.
    if (value) value->addRef();
    build(value, horizontal);
    if (value) value->release();
}

UPresetView::UPresetView(const UPresetView& other) : UView(other), horizontal(other.horizontal) {
    // The copy is built afresh on the same value, with buttons of its own.
    UPresetListValue* value = other.getPresetValue();
    if (value) value->addRef();
    build(value, horizontal);
    if (value) value->release();
}

UPresetView::~UPresetView() {
    for (UValue* button : {storeValue, removeValue})
        if (button) {
            // Detached before the release: a control may still hold the button value, and a later
            // change must not notify a destroyed view.
            button->setController(nullptr, 0, false);
            button->release();
        }
}

// The row needs 88 for the menu and 78 for each button plus gaps. With a margin of 10 the width is
// 288 and the last button ends at 274. Change these numbers together with the rectangles in build.
int32 UPresetView::getPreferredWidth(bool horizontal) {
    return horizontal ? 4 * presetViewMetric(UScheme::kMargin) + 248 : 100;
}

int32 UPresetView::getPreferredHeight(bool horizontal) {
    const int32 margin = presetViewMetric(UScheme::kMargin);
    const int32 button = presetViewMetric(UScheme::kButtonHeight);
    if (horizontal) return margin + button + 20;
    return margin + 2 * button + presetViewMetric(UScheme::kDataFieldHeight) + 34;
}

void UPresetView::build(UPresetListValue* value, bool inRow) {
    horizontal = inRow;
    const int32 width = getPreferredWidth(horizontal);
    const int32 height = getPreferredHeight(horizontal);
    auto* frame =
        new UFrame(URect(FRect(0, 0, width, height)), kFrameStyle, FTranslatedString::get(kPresetViewTitle));
    addSubView(frame);
    // The stacked layout below reads the client rectangle, so the insets must be current first.
    frame->updateInsets();

    const int32 c = presetViewMetric(UScheme::kMargin);
    const int32 b = presetViewMetric(UScheme::kButtonHeight);
    const int32 d = presetViewMetric(UScheme::kDataFieldHeight);
    FRect menuRect, storeRect, removeRect;
    if (horizontal) {
        menuRect = FRect(c, 0, c + 88, b);
        storeRect = FRect(2 * c + 88, 0, 2 * c + 166, b);
        removeRect = FRect(3 * c + 166, 0, 3 * c + 244, b);
    } else {
        const FRect client = frame->getClientRect().rect;
        const FRect inner(c, c, client.getWidth() - c, client.getHeight() - c);
        // Stacked from the bottom up. With c 10, b 20, d 18 and y1 80, remove spans 60 to 80,
        // store 30 to 50 and the menu 2 to 20.
        const int32 y1 = inner.bottom;
        removeRect = FRect(inner.left, y1 - b, inner.right, y1);
        storeRect = FRect(inner.left, y1 - c - 2 * b, inner.right, y1 - c - b);
        menuRect = FRect(inner.left, y1 - 2 * c - 2 * b - d, inner.right, y1 - 2 * c - 2 * b);
    }

    optionMenu = new UPresetOptionMenu(URect(menuRect), kMenuStyle, value);
    frame->addSubView(optionMenu);

    UScheme* scheme = getScheme();
    if (!scheme) scheme = presetViewScheme();
    struct Button {
        // A reference to the member, so the loop's assignment through a const Button still fills
        // storeValue and removeValue.
        UValue*& slot;
        int32 tag;
        const char16* title;
        FRect rect;
    };
    const Button buttons[] = {
        {storeValue, kStoreTag, FTranslatedString::get(kPresetViewStoreText), storeRect},
        {removeValue, kRemoveTag, FTranslatedString::get(kPresetViewRemoveText), removeRect}};
    for (const Button& button : buttons) {
        button.slot = new UValue;
        button.slot->setController(this, button.tag, false);
        if (UView* control = scheme ? scheme->createControl(UScheme::kTextButton, URect(button.rect), 0,
                                                            button.slot, button.title)
                                    : nullptr)
            if (!frame->addSubView(control)) control->release();
    }
}

UPresetListValue* UPresetView::getPresetValue() const {
    if (!optionMenu) return nullptr;
    return optionMenu->getPresetValue();
}

void UPresetView::notify(CmObject* sender, int32 message) {
    UValue* button =
        sender && (sender == storeValue || sender == removeValue) ? static_cast<UValue*>(sender) : nullptr;
    if (!button) return UView::notify(sender, message);
    // A value of 0 is ignored, so a button that goes to 1 and back to 0 acts once.
    if (button->getValue() == 0) return;
    UPresetListValue* value = getPresetValue();
    if (!value) return;
    if (button->getTag() == kStoreTag)
        value->storePreset(nullptr);
    else if (button->getTag() == kRemoveTag)
        value->removeCurrentPreset();
}
