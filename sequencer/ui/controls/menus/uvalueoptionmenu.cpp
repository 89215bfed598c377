/*
 * Builds a temporary menu from the value's states, runs it as a popup below the control and writes
 * the chosen entry's tag back to the value. The tag is the link between the two halves:
 * makeChoices stores a state in it and applyChoice reads it. openPopup owns the menu and the
 * chosen entry's reference and gives both back.
 */
#include "sequencer/ui/controls/menus/uvalueoptionmenu.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/controls/menus/umenupopup.h"
#include "sequencer/ui/values/ivalueplug.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/values/menus/umenuvalue.h"
#include "sequencer/ui/values/uvalue.h"

#include <algorithm>

CMOBJECT_REGISTER(UValueOptionMenu, UOptionPopup, 0)

UMenu* UValueOptionMenu::makeChoices(UMenuItem*& current) const {
    current = nullptr;
    auto* choices = new UMenu(String(getName()));
    UValue* value = getValue();
    if (!value) return choices;
    const int32 state = value->getValue();
    if (auto* menuValue = dynamic_cast<UMenuValue*>(value); menuValue && menuValue->getMenu()) {
        UMenu* menu = menuValue->getMenu();
        const int32 leaves = std::min(menu->countLeaves(), kMaxChoices);
        for (int32 i = 0; i < leaves; ++i) {
            UMenuItem* leaf = menu->getLeaf(i);
            if (!leaf) continue;
            // Outside tag mode the state is the leaf's index, and skipped or separator leaves
            // still use up an index: with a separator at leaf 1, the next entry gets tag 2.
            const int32 tag = menuValue->isTagMode() ? leaf->getTag() : i;
            if (leaf->isSeparator()) {
                choices->insertItem(new UCommandMenuItem(String(UMenuItem::kSeparatorTitle), tag, nullptr));
                continue;
            }
            UMenuItem* item = choices->addItem(leaf->getTitle(), tag, nullptr, String(), leaf->getFlags());
            // Leaves may share a tag; the first one that matches is highlighted.
            if (tag == state && !current) current = item;
        }
        return choices;
    }
    const int32 low = value->getMin();
    const int32 high = value->getMax();
    if (high < low) return choices;
    // The range's size in 64 bits: min and max may span the whole int32 range.
    const int64 count = std::min<int64>(int64(high) - int64(low) + 1, kMaxChoices);
    // A range of -64 to 63 gives 128 entries, the first with tag -64. A state beyond the last
    // entry offered leaves current null.
    for (int64 i = 0; i < count; ++i) {
        const int32 at = int32(int64(low) + i);
        String text;
        value->textForValue(at, text);
        UMenuItem* item = choices->addItem(text, at, nullptr);
        if (at == state) current = item;
    }
    return choices;
}

bool UValueOptionMenu::applyChoice(const UMenuItem* chosen) {
    UValue* value = getValue();
    if (!value || !chosen || chosen->isSeparator() || !chosen->isEnabled()) return false;
    // The controller interface of the value: set, then reported as the user's edit.
    value->getPlug()->setValueWith(chosen->getTag(), true);
    invalidate();
    return true;
}

bool UValueOptionMenu::openPopup() {
    UMenuItem* current = nullptr;
    UMenu* choices = makeChoices(current);
    auto* menuValue = dynamic_cast<UMenuValue*>(getValue());
    if (menuValue) menuValue->beforePopup();
    UPoint below(0, getClientHeight());
    clientToScreen(below);
    MenuPopupOptions options;
    options.minimumWidth = getClientWidth();
    options.highlighted = current;
    // The choices have no targets: their states are the menu's own.
    options.refreshStates = false;
    addRef(); // the choice may close the window that holds the control
    UMenuItem* chosen = trackMenuPopup(choices, below, options);
    // The entry comes with a reference of its own, released once its tag has been used.
    if (chosen) {
        applyChoice(chosen);
        chosen->release();
    }
    // Runs after a cancel too, so each beforePopup is matched.
    if (menuValue) menuValue->afterPopup();
    choices->release();
    release();
    return true;
}
