/*
 * Builds a two-pane editor and drives it from notifications and menu messages. Three small values
 * stand behind the check box and the two buttons; this object is their controller, so clicks
 * arrive in notify. A selection change in the informer's tree rebuilds the command menu and
 * replaces the preset pane on the right, while a menu choice arrives in handleMessage and goes on
 * to runCommand. The enable-edit value gates the commands and is passed on to the informer and the
 * pane. createView must have run before a menu can pop up or a pane can be shown; the code copes
 * with both views being null until then.
 */
#include "sequencer/editors/mixer/ppresetbankeditor.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/mixer/devices/pdevicenode.h"
#include "sequencer/mixer/devices/ppresetchoicevalue.h"
#include "sequencer/mixer/slots/ppresetinformers.h"
#include "sequencer/ui/controls/buttons/ucustomcheckbox.h"
#include "sequencer/ui/controls/buttons/utextbutton.h"
#include "sequencer/ui/dialogs/uframe.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/trees/gtree.h"
#include "sequencer/ui/trees/gtreeentry.h"
#include "sequencer/ui/trees/window/gtreeview.h"
#include "sequencer/ui/values/menus/contextmenumessage.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/views/useparatorview.h"
#include "sequencer/ui/window/core/idialogs.h"
#include "sequencer/win/urect.h"

CMOBJECT_REGISTER(PPresetBankEditController, GEditUnitController, 0)

namespace {

// The tags of the editor's own values.
constexpr int32 kEnableEditTag = 1;
constexpr int32 kUndoTag = 2;
constexpr int32 kCommandsTag = 3;

// The caller owns the creation reference and gives it back through dropBankEditorValue.
UValue* makeBankEditorValue(CmObject* controller, int32 tag) {
    // Its edits (a click on its control) reach the controller.
    auto* value = new UValue;
    value->setController(controller, tag, false);
    return value;
}

void dropBankEditorValue(UValue*& value) {
    if (!value) return;
    // The controller link is cut before the release, because the value lives on if something else
    // still holds a reference and must not call a controller that is being destroyed.
    value->setController(nullptr, 0, false);
    value->release();
    value = nullptr;
}

// A framed header in the editor's header colour.
UFrame* makeBankEditorHeader(const URect& rect) {
    UColor colour;
    UScheme* scheme = UScheme::getDefaultScheme();
    // Without a scheme the header keeps the default-constructed colour.
    if (scheme)
        scheme->findColorOr(PPresetBankEditController::kHeaderColour, UFrame::kDefaultBrushIndex, colour);
    auto* header = new UFrame(rect, UFrame::kSolidRect, colour, nullptr);
    header->setAttach(UView::kAttachLeft | UView::kAttachTop | UView::kAttachRight);
    return header;
}

// The scheme's standard control of the type; without a scheme the standard classes themselves.
UView* makeBankEditorControl(int32 type, const URect& rect, UValue* value, const char16* title) {
    // A scheme that makes nothing for the type falls through to the standard classes below.
    if (UScheme* scheme = UScheme::getDefaultScheme())
        if (UView* made = scheme->createControl(type, rect, 0, value, title)) return made;
    if (type == UScheme::kCheckBox) return new UCustomCheckBox(rect, value, title);
    return new UTextButton(rect, value, title, 0);
}

} // namespace

PPresetBankEditController::PPresetBankEditController() : PPresetBankEditController(nullptr) {}

// The menu and the informer must exist before rebuildCommands, which reads the selection through
// the informer and fills the menu. Undo starts disabled because there is no pane yet, and the
// commands button because editing starts switched off.
PPresetBankEditController::PPresetBankEditController(PDeviceNode* node) : node(node) {
    if (node) node->addRef();
    enableEdit = makeBankEditorValue(this, kEnableEditTag);
    undo = makeBankEditorValue(this, kUndoTag);
    undo->plugSetEnabled(false);
    commandsButton = makeBankEditorValue(this, kCommandsTag);
    commandsButton->plugSetEnabled(false);
    commands = new UMenu(ConstString(u"Commands"));
    informer = new PDeviceBankInformer(node);
    informer->addDependent(this);
    rebuildCommands();
}

PPresetBankEditController::~PPresetBankEditController() {
    // Comes first because it still needs the pane to reach the modified value and end the
    // dependency on it.
    closePane();
    informer->removeDependent(this);
    informer->release();
    commands->release();
    dropBankEditorValue(commandsButton);
    dropBankEditorValue(undo);
    dropBankEditorValue(enableEdit);
    if (node) node->release();
}

bool PPresetBankEditController::getTitle(String& out) {
    out.assign(kTitle);
    return true;
}

UView* PPresetBankEditController::createView(const URect& rect) {
    const int32 width = rect.rect.getWidth();
    const int32 height = rect.rect.getHeight();
    // The integer division leaves the remainder to the right pane: a width of 601 gives 200 on the
    // left and 401 on the right.
    const int32 leftWidth = width / 3;
    const int32 rightWidth = width - leftWidth;

    auto* left = new UView(URect(FRect(0, 0, leftWidth, height)), nullptr);
    UFrame* leftHeader = makeBankEditorHeader(URect(FRect(0, 0, leftWidth, kHeaderHeight)));
    // Kept in a member because popupCommands places the menu by this button.
    menuButton = makeBankEditorControl(UScheme::kTextButton, URect(FRect(4, 3, 28, kHeaderHeight - 3)),
                                       commandsButton, u"");
    if (menuButton) leftHeader->addSubView(menuButton);
    if (UView* check =
            makeBankEditorControl(UScheme::kCheckBox, URect(FRect(34, 3, leftWidth - 4, kHeaderHeight - 3)),
                                  enableEdit, kEnableEditTitle))
        leftHeader->addSubView(check);
    left->addSubView(leftHeader);
    auto* tree = new GTreeView(URect(FRect(0, kHeaderHeight, leftWidth, height)), informer, 0, 0x802, 16);
    tree->setAttach(UView::kAttachAll);
    treeView = tree;
    left->addSubView(tree);

    auto* right = new UView(URect(FRect(leftWidth, 0, width, height)), nullptr);
    UFrame* rightHeader = makeBankEditorHeader(URect(FRect(0, 0, rightWidth, kHeaderHeight)));
    if (UView* button = makeBankEditorControl(UScheme::kTextButton, URect(FRect(4, 3, 64, kHeaderHeight - 3)),
                                              undo, kUndoTitle))
        rightHeader->addSubView(button);
    right->addSubView(rightHeader);
    auto* area = new UFrame(URect(FRect(0, kHeaderHeight, rightWidth, height)), UFrame::kFrameRect, nullptr);
    area->setAttach(UView::kAttachAll);
    // selectionChanged puts the view of the selected preset's pane in here, and closePane empties
    // it again.
    paneArea = area;
    right->addSubView(area);

    // The two panes side by side, the divider between them (it moves their facing edges apart).
    auto* whole = new UView(URect(FRect(0, 0, width, height)), nullptr);
    // The left pane has no right attachment while the right pane is attached on all sides, so
    // extra width goes to the right pane.
    left->setAttach(UView::kAttachLeft | UView::kAttachTop | UView::kAttachBottom);
    right->setAttach(UView::kAttachAll);
    whole->addSubView(left);
    whole->addSubView(right);
    auto* divider = new USeparatorView(left, right, 0, nullptr, USeparatorView::getDefaultDividerSize());
    // A refused divider still belongs to this method and has to be released here.
    if (!whole->addSubView(divider)) divider->release();
    whole->setAttach(UView::kAttachAll);
    return whole;
}

// An empty selection and a multiple one both give null, so callers treat two selected presets just
// like none.
GTreeEntry* PPresetBankEditController::getSingleSelection() {
    CmArray selected;
    informer->collectSelection(selected, GTreeInformer::kSelectedEntries);
    if (selected.count() != 1 || !selected.at(0)->isTypeOf("GTreeEntry")) return nullptr;
    return static_cast<GTreeEntry*>(selected.at(0));
}

// The menu is built anew each time, so the enabled states match the selection of the moment. The
// enable-edit state is not looked at here; runCommand checks it when an item is chosen.
void PPresetBankEditController::rebuildCommands() {
    commands->removeAllItems();
    GTreeEntry* selection = getSingleSelection();
    const bool inBank = selection && informer->getBankOf(selection);
    commands->addItem(ConstString(kCreateBankTitle), kCreateBank, this);
    // The separator carries tag 0, which runCommand does not recognise as a command.
    commands->addItem(ConstString(UMenuItem::kSeparatorTitle), 0, this);
    const struct {
        const char16* title;
        int32 tag;
    } items[] = {{kNewFolderTitle, kNewFolder},
                 {kNewPresetTitle, kNewPreset},
                 {kAddMultipleTitle, kAddMultiplePresets}};
    // These need a bank to work on; "Create Bank" above stays enabled without one.
    for (const auto& item : items)
        if (UMenuItem* added = commands->addItem(ConstString(item.title), item.tag, this))
            added->setEnabled(inBank);
}

bool PPresetBankEditController::fillContextMenu(UMenu* menu) {
    GTreeEntry* selection = getSingleSelection();
    if (!selection || !menu) return false;
    PPresetBank* bank = informer->getBankOf(selection);
    // The result reports that a single entry is selected, not that items were added: an entry
    // outside a bank gives true and leaves the menu as it was.
    if (!bank) return true;
    CmObject* object = selection->getObject();
    const bool isBank = PPresetInformerBase::asBank(object) != nullptr;
    const bool isRomBank = object && object->isTypeOf(kRomBankClass, true);
    // Counts as separated when the menu starts empty, so no separator leads it. Otherwise one
    // separator goes in before the first item added here, and separateOnce adds no second one.
    bool separated = menu->countItems() == 0;
    auto separateOnce = [&] {
        if (!separated) menu->addItem(ConstString(UMenuItem::kSeparatorTitle), 0, this);
        separated = true;
    };
    if (isBank) {
        separateOnce();
        menu->addItem(ConstString(kNewPresetTitle), kNewPreset, this);
    }
    if (isRomBank) {
        separateOnce();
        menu->addItem(ConstString(kAddMultipleTitle), kAddMultiplePresets, this);
    }
    // Needs no separateOnce of its own: isBank is true here, so the "New Preset" branch has
    // already called it.
    if (isBank && bank->canCreateSubBank()) menu->addItem(ConstString(kNewFolderTitle), kNewFolder, this);
    return true;
}

// False covers a refused, cancelled or failed command as well as one that leaves the tree alone.
// Only a folder or preset that was really added gives true.
bool PPresetBankEditController::runCommand(int32 tag) {
    if (enableEdit->getValue() == 0) return false;
    if (tag == kCreateBank) {
        // This command merely refreshes the menu and therefore reports no change to the tree.
        rebuildCommands();
        return false;
    }
    if (tag != kNewFolder && tag != kNewPreset) return false;
    GTreeEntry* selection = getSingleSelection();
    PPresetBank* bank = selection ? informer->getBankOf(selection) : nullptr;
    if (!bank) return false;
    // The entry of the bank itself, whose contents show the new folder or preset.
    GTreeEntry* bankEntry = selection;
    while (bankEntry && bankEntry->getObject() != bank) bankEntry = bankEntry->getParentEntry();
    if (tag == kNewFolder) {
        IDialogs* dialogs = IDialogs::instance();
        String name;
        // A cancelled dialog and an empty name both end the command before the bank is touched.
        if (!dialogs || !dialogs->inputText(kFolderNameTitle, kFolderNamePrompt, u"", name) || name.isEmpty())
            return false;
        if (!bank->createSubBank(name.text16())) return false;
    } else {
        PDeviceNode* owner = informer->getDeviceOf(selection);
        // A bank without a preset list adds nothing: its entry stays as it is.
        const int32 before = bank->countPresets();
        // Success of storePreset alone is not enough: if the bank held 5 presets before and still
        // holds 5, nothing was added and the tree needs no refresh.
        if (!owner || !bank->storePreset(owner, nullptr) || bank->countPresets() == before) return false;
    }
    // Null when the walk up the parents met no entry for the bank; the item has been created all
    // the same, so the command still returns true.
    if (bankEntry) {
        // The refresh precedes the expansion so that the entry opens with its new child in place.
        informer->entryChanged(bankEntry, true, true);
        if (GTree* tree = informer->getTree()) tree->setExpanded(bankEntry, true);
    }
    return true;
}

void PPresetBankEditController::popupCommands() {
    // Null until createView has made the button.
    if (!menuButton) return;
    rebuildCommands();
    // The bottom left corner in the button's own coordinates, turned into screen coordinates next
    // so that the menu hangs below the button.
    UPoint where(0, menuButton->getClientRect().rect.getHeight());
    menuButton->clientToScreen(where);
    // The result is not used here: the items were added with this object as their target, and the
    // choice comes back as a select message in handleMessage.
    commands->popup(where, -1, nullptr, UMenu::kNoDefaultTag, nullptr, menuButton);
}

int32 PPresetBankEditController::handleMessage(FMessage* message) {
    if (!message) return 0;
    if (message->isMessage(kContextMenuMessage)) {
        // Answering 0 leaves the message unhandled while editing is off or the selection is not a
        // single entry.
        if (enableEdit->getValue() == 0 || !getSingleSelection()) return 0;
        CmObject* menu = message->getObject(kContextMenuKey);
        fillContextMenu(menu && menu->isTypeOf("UMenu", true) ? static_cast<UMenu*>(menu) : nullptr);
        return 1;
    }
    // Keeps the enabled states that rebuildCommands has given the items.
    if (message->isMessage(UMenuItem::kCanSelectMessage)) return UMenuItem::kCanSelectKeepState;
    if (message->isMessage(UMenuItem::kSelectMessage)) {
        if (enableEdit->getValue() != 0) runCommand(int32(message->getInt(UMenuItem::kTagAttribute)));
        // The message counts as handled even when editing is off and the command was skipped.
        return 1;
    }
    return GEditUnitController::handleMessage(message);
}

// Undoes what selectionChanged set up and does nothing without a pane. The dependency ends while
// the pane is still alive, since the value is reached through it.
void PPresetBankEditController::closePane() {
    if (!pane) return;
    if (UValue* modified = pane->getModifiedValue()) modified->removeDependent(this);
    pane->closePane();
    pane->release();
    pane = nullptr;
    // Takes index 0 each time because the remaining sub-views move down after a removal.
    if (paneArea)
        while (UView* view = paneArea->getSubViewAt(0)) paneArea->removeSubView(view);
}

void PPresetBankEditController::selectionChanged() {
    rebuildCommands();
    // The old pane must go before the pointer is overwritten below, or its reference, its
    // dependency and its view would be left behind.
    closePane();
    GTreeEntry* selection = getSingleSelection();
    PBrowsePreset* preset = selection ? PBrowsePreset::cast(selection->getObject()) : nullptr;
    // The pane's reference is held here until closePane releases it. A bank may return null, and
    // the area then stays empty.
    if (preset && preset->getBank()) pane = preset->getBank()->createPresetEditor(preset->getIndex());
    if (pane) {
        if (UValue* modified = pane->getModifiedValue()) modified->addDependent(this);
        // A new pane takes over the current check box state; later changes reach it through
        // notify.
        pane->setEditEnabled(enableEdit->getValue() != 0);
        if (paneArea) {
            const FRect& client = paneArea->getClientRect().rect;
            if (UView* view =
                    pane->createPaneView(URect(FRect(0, 0, client.getWidth(), client.getHeight())))) {
                view->setAttach(UView::kAttachAll);
                paneArea->addSubView(view);
            }
        }
    }
    // Also runs without a pane, which switches the button off.
    undo->plugSetEnabled(pane && pane->getModifiedValue() && pane->getModifiedValue()->getValue() != 0);
    if (paneArea) paneArea->invalidate();
}

// Tells the senders apart by pointer. The editor's own three values report here because this
// object is their controller, the informer and the pane's modified value because it is their
// dependent.
void PPresetBankEditController::notify(CmObject* sender, int32 message) {
    if (sender == informer && message == PDeviceBankInformer::kSelectionChanged) {
        selectionChanged();
    } else if (pane && sender == pane->getModifiedValue() && message == UValue::kChanged) {
        undo->plugSetEnabled(pane->getModifiedValue()->getValue() != 0);
    } else if (sender == undo && message == UValue::kChanged) {
        // Acts on the pressed state alone; the button value's return to 0 is ignored.
        if (pane && undo->getValue() != 0) pane->revertChanges();
    } else if (sender == commandsButton && message == UValue::kChanged) {
        if (commandsButton->getValue() != 0) popupCommands();
    } else if (sender == enableEdit && message == UValue::kChanged) {
        const bool on = enableEdit->getValue() != 0;
        commandsButton->plugSetEnabled(on);
        if (pane) pane->setEditEnabled(on);
        informer->setEditable(on);
    }
    // The base class gets the message as well, including those handled above.
    GEditUnitController::notify(sender, message);
}
