// The rack's answers to the user interface: context menus of the rack and of its slots, the
// "Edit" commands behind them, the mixer clipboard, the presets menu's reset entry and the drop
// of a whole rack onto another.
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/mixer/devices/pdeviceparameters.h"
#include "sequencer/mixer/engine/mixerdevice/pluxmixerdevice.h"
#include "sequencer/mixer/slots/aslot.h"
#include "sequencer/mixer/slots/aslotfolder.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/gcommand.h"
#include "sequencer/ui/values/menus/contextmenumessage.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/values/menus/umenuvalue.h"
#include "sequencer/ui/values/uvalue.h"

#include <cstring>
#include <string>

namespace {

// What the menu value sends its controller before it pops up (the menu value names it only in
// its own source).
constexpr const char8* kMenuBeforePopupMessage = "MenuValueBeforePopup";

// The same four commands serve both menus, so only these texts differ between a slot and the rack;
// the section that comes with a command decides what it acts on.
struct SectionTitles {
    const char16* bypass;
    const char16* copy;
    const char16* paste;
    const char16* clear;
};
constexpr SectionTitles kSlotTitles{u"Bypass Slot", u"Copy Slot", u"Paste Slot", u"Clear Slot"};
constexpr SectionTitles kRackTitles{u"Bypass", u"Copy", u"Paste", u"Clear"};

// compare answers 0 for equal names; case counts, so "copy" and "Copy" would be two different
// commands.
bool isNamed(const ConstString& name, const char8* wanted) {
    return name.compare(ConstString(wanted), ConstString::kCaseSensitive) == 0;
}

// The gate in handleMessage: only these four names reach interpretEditCommand, which has a branch
// for each. A new command needs both places, since a name missing here goes on to PDeviceNode
// instead.
bool isEditCommand(const ConstString& name) {
    for (const char8* each :
         {ASlotFolder::kBypassCommand, GCommand::kDeleteName, GCommand::kCopyName, GCommand::kPasteName})
        if (isNamed(name, each)) return true;
    return false;
}

// The clipboard's attribute tree when it holds one of the kind; null otherwise.
FAttributes* clipboardTree(int32 kind) {
    MixerClipboard* clipboard = MixerClipboard::instance();
    // kEmpty is refused before the kinds are compared, so a rack that is neither "Inserts" nor
    // "Sends" gets no tree, whatever kind the clipboard reports.
    if (!clipboard || kind == MixerClipboard::kEmpty || clipboard->getKind() != kind) return nullptr;
    CmObject* content = clipboard->getContent();
    return content && content->isTypeOf("FAttributes", true) ? static_cast<FAttributes*>(content) : nullptr;
}

// A section number as the interface writes it: decimal digits, an optional sign; anything else
// is no number.
bool parseSection(const char8* text, int64& number) {
    if (!text || !*text) return false;
    bool negative = false;
    // The sign is stepped over here and the next test refuses a sign with nothing behind it.
    if (*text == '-' || *text == '+') negative = *text++ == '-';
    if (!*text) return false;
    number = 0;
    for (; *text; ++text) {
        if (*text < '0' || *text > '9') return false;
        number = number * 10 + (*text - '0');
        // Tested after every digit, so the int64 cannot overflow however long the text is:
        // "2147483647" passes, "2147483648" is refused at its last digit.
        if (number > 0x7FFFFFFF) return false;
    }
    if (negative) number = -number;
    return true;
}

} // namespace

// Turns the message's section, counted from 1, into a slot index counted from 0; -1 is what the
// other methods take as the rack itself. With 8 slots "3" gives 2 and "8" gives 7, while "0", "9",
// letters or a missing attribute give -1. The text may be narrow or wide, and the narrow form is
// asked for first.
int32 ASlotFolder::sectionOf(FMessage* message) {
    if (!message) return -1;
    std::string text;
    if (const char8* narrow = message->getString8(kSectionAttribute)) {
        text = narrow;
    } else if (const char16* wide = message->getString(kSectionAttribute)) {
        String converted(wide);
        converted.toMultiByte();
        text = converted.text8() ? converted.text8() : "";
    }
    int64 number = 0;
    if (!parseSection(text.c_str(), number)) return -1;
    const int64 index = number - 1;
    return index >= 0 && index < countSlots() ? int32(index) : -1;
}

// Slot and rack, insert and send each have their own kind, so a copied insert slot can be pasted
// only on an insert slot, not on a send or over a whole rack. The device name decides, with exact
// case.
int32 ASlotFolder::clipboardKindFor(int32 section) {
    const char8* name = getName();
    if (!name) return MixerClipboard::kEmpty;
    if (std::strcmp(name, "Inserts") == 0)
        return section < 0 ? MixerClipboard::kInsertRack : MixerClipboard::kInsertSlot;
    if (std::strcmp(name, "Sends") == 0)
        return section < 0 ? MixerClipboard::kSendRack : MixerClipboard::kSendSlot;
    return MixerClipboard::kEmpty;
}

void ASlotFolder::fillContextMenu(UMenu& menu, int32 section) {
    const SectionTitles& titles = section >= 0 ? kSlotTitles : kRackTitles;
    const int32 kind = clipboardKindFor(section);
    menu.insertCommandItem(GCommand::kEditCategory, kBypassCommand, titles.bypass);
    menu.addItem(String(UMenuItem::kSeparatorTitle), 0, nullptr);
    if (UMenuItem* copy = menu.insertCommandItem(GCommand::kEditCategory, GCommand::kCopyName, titles.copy))
        copy->setEnabled(kind != MixerClipboard::kEmpty);
    // Enabled only while the clipboard holds a tree of exactly this section's kind, the same test
    // that pasteSection makes again when the command arrives.
    if (UMenuItem* paste =
            menu.insertCommandItem(GCommand::kEditCategory, GCommand::kPasteName, titles.paste))
        paste->setEnabled(clipboardTree(kind) != nullptr);
    menu.insertCommandItem(GCommand::kEditCategory, GCommand::kDeleteName, titles.clear);
}

// True means the name is one of the four commands, not that something changed: a paste with
// nothing suitable on the clipboard still answers true.
bool ASlotFolder::interpretEditCommand(const ConstString& name, int32 section) {
    ASlot* slot = section >= 0 ? getSlot(section) : nullptr;
    if (isNamed(name, kBypassCommand)) {
        // One slot's own switch: an insert's "bypass", a send's "on"; else the rack's bypass.
        UValue* target = bypass;
        if (slot)
            target = slot->findValue(slot->getSlotKind() == ASlot::kKindSend ? ASlot::kOnName
                                                                             : PDeviceParameterName::kBypass);
        // A toggle: 0 becomes 1 and any other value becomes 0. The slot may have no value of that
        // name, hence the null test.
        if (target) target->setValueWith(target->getValue() != 0 ? 0 : 1, true);
        return true;
    }
    if (isNamed(name, GCommand::kDeleteName)) {
        // A slot is reset at once, whereas clearing the rack only sets resetWarn to 1 and resets
        // nothing here. A section without a slot must not fall through to the rack, so it does
        // nothing.
        if (slot)
            slot->reset();
        else if (section < 0)
            resetWarn->setValueWith(1, true);
        return true;
    }
    if (isNamed(name, GCommand::kCopyName)) {
        copySection(section);
        return true;
    }
    if (isNamed(name, GCommand::kPasteName)) {
        pasteSection(section);
        return true;
    }
    return false;
}

// Puts a tree on the clipboard only when storing and converting both succeeded; otherwise the
// previous content stays. A rack is stored straight into the tree, a slot as one object under
// kSlotKey with its index beside it.
void ASlotFolder::copySection(int32 section) {
    MixerClipboard* clipboard = MixerClipboard::instance();
    const int32 kind = clipboardKindFor(section);
    if (!clipboard || kind == MixerClipboard::kEmpty) return;
    auto* tree = new FAttributes;
    bool stored = false;
    if (section < 0) {
        stored = storeAttributes(*tree);
    } else if (ASlot* slot = getSlot(section)) {
        stored = tree->storeObject(kSlotKey, slot);
        stored = stored && tree->setInt(kSlotIndexKey, section);
    }
    // The conversion has to come before the tree is handed over: pasteSection reads kSlotKey back
    // as attributes, not as the slot object stored above.
    if (!stored || !tree->convertObjectsForArchive()) {
        tree->release();
        return;
    }
    clipboard->set(kind, tree);
}

void ASlotFolder::pasteSection(int32 section) {
    FAttributes* tree = clipboardTree(clipboardKindFor(section));
    if (!tree) return;
    // The tree stays on the clipboard and can be pasted again, so its lists are set back to their
    // start before each restore; the nested slot tree gets the same below.
    tree->rewindLists();
    if (section < 0) {
        restore(*tree, 1);
        return;
    }
    ASlot* slot = getSlot(section);
    FAttributes* stored = tree->getAttributes(kSlotKey);
    if (!slot || !stored) return;
    stored->rewindLists();
    slot->restoreWithMode(*stored, 1);
}

// Copies or moves a whole rack through a temporary tree without touching the clipboard. Once a
// moved source has been reset the tree holds the only copy, so the store must come first. Answers
// false only for a null source.
bool ASlotFolder::copyFrom(ASlotFolder* source, bool move) {
    if (!source) return false;
    auto* tree = new FAttributes;
    const bool stored = source->storeAttributes(*tree) && tree->convertObjectsForArchive();
    // A source that did not store completely keeps its slots: the move becomes a copy.
    if (move && stored) source->reset();
    tree->rewindLists();
    restore(*tree, 1);
    tree->release();
    return true;
}

// The order of the checks matters: the popup message is handled and still passed on, a menu
// selection always ends here, and context menus and edit commands are taken only with the in-place
// attribute set. What no branch answers goes to PDeviceNode.
int32 ASlotFolder::handleMessage(FMessage* message) {
    if (!message) return PDeviceNode::handleMessage(message);
    if (message->isMessage(kMenuBeforePopupMessage)) {
        CmObject* value = message->getObject(UValue::kValueAttribute);
        if (value && value->isTypeOf("UMenuValue", true) &&
            static_cast<UValue*>(value)->getTag() == kPresetsMenuTag)
            buildPresetsMenu();
        // The message goes on to the checks below.
    }
    if (message->isMessage(UMenuItem::kSelectMessage)) {
        if (message->getInt(UMenuItem::kTagAttribute) != kResetInsertsTag) return 0;
        resetWithWarning();
        return 1;
    }
    const bool inPlace = message->getInt(kInPlaceAttribute) != 0;
    if (message->isMessage(kContextMenuMessage) && inPlace) {
        CmObject* menu = message->getObject(kContextMenuKey);
        if (menu && menu->isTypeOf("UMenu", true)) {
            fillContextMenu(*static_cast<UMenu*>(menu), sectionOf(message));
            return 1;
        }
    }
    const bool interpret = message->isMessage(GAction::kInterpretMessage);
    // Both messages pass the same checks, so the rack answers 1 to the question for exactly the
    // commands it would take; only the interpret message carries one out.
    if ((interpret || message->isMessage(GAction::kCanInterpretMessage)) && inPlace) {
        CmObject* object = message->getObject(GAction::kActionAttribute);
        if (object && object->isTypeOf("GAction", true)) {
            auto* action = static_cast<GAction*>(object);
            if (isNamed(action->getCategory(), GCommand::kEditCategory) && isEditCommand(action->getName())) {
                if (interpret) interpretEditCommand(action->getName(), sectionOf(message));
                return 1;
            }
        }
    }
    if (message->isMessage(kSlotDraggingMessage)) return handleSlotDragging(message);
    if (message->isMessage(kSectionDropMessage)) {
        CmObject* source = message->getObject(kSourceDeviceAttribute);
        // Only a rack of the same kind: the slots could not take another kind's trees, and a
        // move would clear the source of what the target never took.
        auto* rack = source && source != this && source->isTypeOf("ASlotFolder", true)
                         ? static_cast<ASlotFolder*>(source)
                         : nullptr;
        // Any value but 1 in the duplicate attribute makes the drop a move, which empties the
        // source rack. The message counts as handled even when the source is refused.
        if (rack && std::strcmp(rack->getKind(), getKind()) == 0)
            copyFrom(rack, message->getInt(kDuplicateAttribute) != 1);
        return 1;
    }
    return PDeviceNode::handleMessage(message);
}
