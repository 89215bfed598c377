// The commands of `PluxCtrlInternalEffect`: the "Preset" and "Edit" actions, the context menu of
// the plug-in and its selections, the host's begin and end of parameter edits, value mapping, the
// edits of the device's menu and switch values, randomized parameters, plug-in settings through
// the mixer clipboard and the file menu with its control-surface prompts. Main thread only.
#include "sequencer/plugins/device/pluxctrlinternaleffect.h"

#include "sequencer/audio/graph/operators/pluxopeffect.h"
#include "sequencer/base/objects/cmuid.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/files/fshellactions.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/mixer/devices/ideviceinterfaces.h"
#include "sequencer/mixer/devices/pdeviceparameters.h"
#include "sequencer/mixer/engine/mixerdevice/pluxmixerdevice.h"
#include "sequencer/mixer/resumeenginelater.h"
#include "sequencer/mixer/slots/aslotfolder.h"
#include "sequencer/plugins/device/pluxctrlstate.h"
#include "sequencer/plugins/device/pluxparamvalue.h"
#include "sequencer/plugins/device/pluxunitnode.h"
#include "sequencer/plugins/host/pluxaudiocomponent.h"
#include "sequencer/plugins/host/pluxeditcontroller.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/gcommand.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/values/ustringlistvalue.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/values/uvalueproxy.h"
#include "sequencer/ui/window/core/busycursorguard.h"
#include "sequencer/ui/window/core/idialogs.h"
#include "sequencer/ui/window/core/windowmessages.h"

#include <cstdlib>
#include <cstring>

namespace {

// Set while the load browser's switch is put back on, so that its own change is not handled again.
bool loadBrowserGuard = false;

// Compares case-sensitively in the narrow form, which is how action categories and command names
// arrive in interpretCommand.
bool sameText(const ConstString& text, const char8* other) {
    return text.compare(ConstString(other), ConstString::kCaseSensitive) == 0;
}

// The wide form, used for the entries of the file menu. The text is converted in a local copy
// because toWideString works in place and the caller's string is const.
bool sameText(const String& text, const char16* other) {
    String wide(text);
    wide.toWideString();
    return wide.compare(ConstString(other), ConstString::kCaseSensitive) == 0;
}

// Callers hand the result's text16() to printf or to the shell, so the returned copy has to stay
// alive until that call is done.
String wideText(const String& text) {
    String wide(text);
    wide.toWideString();
    return wide;
}

// The plug-in value behind a value: the value itself or the final target of a proxy.
PluxParamValue* pluginValueOf(CmObject* object) {
    // Null, a value of another type and a proxy without a plug-in value at its end all give null,
    // so notify can test the result once and treat a change through a proxy like a change of the
    // parameter itself.
    if (!object) return nullptr;
    if (object->isTypeOf("PluxParamValue", true)) return static_cast<PluxParamValue*>(object);
    if (object->isTypeOf("UValueProxy", true)) {
        UValue* target = static_cast<UValueProxy*>(object)->getFinalTarget();
        if (target && target->isTypeOf("PluxParamValue", true)) return static_cast<PluxParamValue*>(target);
    }
    return nullptr;
}

// An http or https address with something after the scheme.
bool isWebAddress(const String& address) {
    // The menu uses this twice: to enable the vendor entry and again before the address goes to
    // the shell, so an address with another scheme is not opened from here. Case is ignored.
    const String text = wideText(address);
    for (const char16* scheme : {u"http://", u"https://"}) {
        const int32 length = static_cast<int32>(std::char_traits<char16>::length(scheme));
        if (text.length() > length && text.startsWith(ConstString(scheme), ConstString::kCaseInsensitive))
            return true;
    }
    return false;
}

// Climbs from the unit towards the root and stops at the first title that contains the text. The
// test for the root comes after the title test, so the root's own title counts too. A unit outside
// the root's tree is followed until it has no parent.
bool unitChainHolds(FNode* unit, FNode* root, const char16* text) {
    for (FNode* node = unit; node; node = node->getParent()) {
        if (PluxUnitNode* asUnit = PluxUnitNode::cast(node)) {
            const String title = wideText(String(asUnit->getTitle()));
            if (title.contains(ConstString(text))) return true;
        }
        if (node == root) break;
    }
    return false;
}

} // namespace

//------------------------------------------------------------------------------------------------
// The message handler

bool PluxCtrlInternalEffect::handleCommandMessage(FMessage* message, int32& answer) {
    // Returning false leaves the message to the caller's further handling; the answer is then not
    // set here. A true return means the answer has been filled in, even where it reports a
    // failure.
    if (!message) return false;
    // The question whether a command is possible and the command itself take the same path through
    // interpretCommand, so the two agree on which names are known. The flag alone decides whether
    // anything is changed.
    const bool execute = message->isMessage(GAction::kInterpretMessage);
    if (execute || message->isMessage(GAction::kCanInterpretMessage)) {
        if (interpretCommand(message, execute) == 0) return false;
        answer = 1;
        return true;
    }
    PluxEditController* controller = getEditController();
    if (message->isMessage(WindowMessage::kBeforeClose)) {
        // The plug-in's own editor leaves its size for the next opening and the stored state;
        // the message goes on to the editor window's handling.
        EditorRect rect;
        // The frame is read into a local rectangle first, so a window that is not the plug-in's
        // editor, or a failed query, leaves the stored size as it was.
        IEditorWindows* windows = getEditorWindows();
        if (windows && windows->getPluginEditorFrame(message->getObject(WindowMessage::kWindowAttribute),
                                                     rect.left, rect.top, rect.right, rect.bottom))
            editorRect = rect;
        return false;
    }
    if (message->isMessage(kContextMenuMessage)) {
        CmObject* menu = message->getObject(kMenuAttribute);
        // Without an edit controller or a real menu object the request is passed on unanswered.
        if (!controller || !menu || !menu->isTypeOf("UMenu")) return false;
        answer = buildContextMenu(message, static_cast<UMenu*>(menu));
        return true;
    }
    if (message->isMessage(UMenuItem::kCanSelectMessage)) {
        const int32 tag = static_cast<int32>(message->getInt(UMenuItem::kTagAttribute));
        // Tags outside the range from kTagOpenHelp to kTagRandomize belong to others, so their
        // state is not decided here.
        if (tag < kTagOpenHelp || tag > kTagRandomize) return false;
        answer = UMenuItem::kCanSelectKeepState;
        return true;
    }
    if (message->isMessage(UMenuItem::kSelectMessage) && message->hasAttribute(UMenuItem::kTagAttribute)) {
        if (!controller) return false;
        const int32 tag = static_cast<int32>(message->getInt(UMenuItem::kTagAttribute));
        // A tag that selectMenuTag does not know goes to the base class as an ordinary message.
        // The selection counts as handled in both cases, so the answer is 1 whatever the base
        // class returns.
        if (!selectMenuTag(message, tag)) PluxCtrlEffect::handleMessage(message);
        answer = 1;
        return true;
    }
    const bool begin = message->isMessage(UValue::kBeginEditMessage);
    if (begin || message->isMessage(UValue::kEndEditMessage)) {
        CmObject* object = message->getObject(UValue::kValueAttribute);
        UValue* value = UValue::cast(object);
        // Tags below kParamTagBase are the device's own values, which have no parameter in the
        // edit controller and so take no part in its begin and end of edits.
        if (!controller || !value || value->getTag() <= kParamTagBase - 1) return false;
        const auto id = static_cast<Plux::ParamID>(parameterOfTag(value->getTag()));
        if (begin)
            controller->beginHostEdit(id);
        else
            controller->endHostEdit(id);
        answer = 1;
        return true;
    }
    if (message->isMessage(kMapValueMessage)) {
        UValue* value = UValue::cast(message->getObject(UValue::kValueAttribute));
        // The tag of the incoming value is taken as a parameter ID here and turned into a device
        // tag before the lookup, unlike the edit messages above, which convert from a device tag
        // to an ID.
        PluxParamValue* mapped = value ? findParameterNode(tagOfParameter(value->getTag())) : nullptr;
        if (!mapped) {
            // A value without a counterpart is still a handled message; the -1 tells the sender
            // that no mapped value was stored in it.
            answer = -1;
            return true;
        }
        message->setObject(kMappedValueAttribute, mapped, 0);
        answer = 1;
        return true;
    }
    return false;
}

// Returns 1 for a command known here and 0 for one that is not. With execute false nothing is
// changed. A known command gives 1 even if the value it needs does not exist or the operation
// fails, so the result says nothing about success.
int32 PluxCtrlInternalEffect::interpretCommand(FMessage* message, bool execute) {
    CmObject* object = message ? message->getObject(GAction::kActionAttribute) : nullptr;
    if (!object || !object->isTypeOf("GAction")) return 0;
    auto* action = static_cast<GAction*>(object);
    const ConstString category = action->getCategory();
    const ConstString name = action->getName();
    if (sameText(category, kPresetCategory)) {
        // Next is determined up front because the check below lets just two names through after
        // the browser command; whatever passes and is not next must be previous.
        const bool next = sameText(name, kNextPresetCommand);
        if (sameText(name, kOpenBrowserCommand)) {
            if (execute)
                if (UValue* browser = valueContainer.findValueByTag(kPresetLoadBrowserTag))
                    browser->setValueWith(1, true);
            return 1;
        }
        if (!next && !sameText(name, kPreviousPresetCommand)) return 0;
        if (!execute) return 1;
        // getParameterInfo hands back a pointer as an integer, hence the cast. Zero becomes null
        // and means that there is no preset list, which still counts as a handled command.
        auto* list = reinterpret_cast<UValue*>(getParameterInfo(kParamValueByName, 0, kPresetListValueName));
        if (!list) return 1;
        // The busy cursor while the preset loads; a guard off the main thread does nothing.
        BusyCursorGuard busy;
        if (next)
            list->increment();
        else
            list->decrement();
        return 1;
    }
    if (!sameText(category, kEditCategory)) return 0;
    if (sameText(name, ASlotFolder::kBypassCommand)) {
        if (!execute) return 1;
        UValueProxy* bypass = getBypassProvider();
        // The proxy is used only when it has a target, that is, when there is a bypass value to
        // reach. Otherwise the device's On value is flipped, so the command still has an effect on
        // a plug-in without a bypass.
        UValue* target = bypass && bypass->getTarget() ? static_cast<UValue*>(bypass) : getOnValue();
        // A toggle by value: 0 becomes 1, and any other value becomes 0.
        target->setValueWith(target->getValue() != 0 ? 0 : 1, true);
        return 1;
    }
    // Only the switch is changed here; the exchange of the two states is done by notify when the
    // change of this value arrives.
    if (sameText(name, kToggleABCommand)) {
        if (execute)
            if (UValue* toggle = valueContainer.findValueByTag(kABToggleTag))
                toggle->setValueWith(toggle->getValue() != 0 ? 0 : 1, true);
        return 1;
    }
    // The value works as a trigger: notify copies the state and puts it back to 0, so the next
    // command again changes it from 0 to 1.
    if (sameText(name, kCopyABCommand)) {
        if (execute)
            if (UValue* copy = valueContainer.findValueByTag(kABCopyTag)) copy->setValueWith(1, true);
        return 1;
    }
    if (sameText(name, GCommand::kCopyName)) {
        if (execute) copySettings();
        return 1;
    }
    if (sameText(name, GCommand::kPasteName)) {
        if (execute) pasteSettings();
        return 1;
    }
    if (sameText(name, kResetCommand)) {
        // The default preset has no stream of its own to pass, so the stream argument is null.
        if (execute) runPresetOperation(kPresetResetDefault, nullptr);
        return 1;
    }
    return 0;
}

//------------------------------------------------------------------------------------------------
// Value notifications

UValue* PluxCtrlInternalEffect::findDeviceValue(int32 tag) {
    // The device's own values are searched first, so one of them wins over a plug-in parameter
    // with the same tag.
    if (UValue* own = valueContainer.findValueByTag(tag)) return own;
    return getParamValueByTag(tag);
}

// Sorts changes by source: the file menu, the side-chain switch, the device's own switches, then
// plug-in parameters. What none of them takes goes to the base class. Messages other than a change
// or a destruction skip the sorting, as their sender need not be a value.
void PluxCtrlInternalEffect::notify(CmObject* sender, int32 message) {
    UValue* value =
        message == UValue::kChanged || message == UValue::kDestroyed ? UValue::cast(sender) : nullptr;
    if (!value) {
        PluxCtrlEffect::notify(sender, message);
        return;
    }
    const int32 tag = value->getTag();
    // The pointers are compared and not just the tags, so a foreign value that happens to carry
    // one of the device's tags is not taken for the device's own.
    const bool own = valueContainer.findValueByTag(tag) == value;
    if (own && tag == kFileMenuTag) {
        // The cast below is valid only for a string list, so a value of another type under this
        // tag goes to the base class.
        if (!value->isTypeOf("UStringListValue", true)) {
            PluxCtrlEffect::notify(sender, message);
            return;
        }
        const char16* text = static_cast<UStringListValue*>(value)->getString(value->getValue());
        // The text of the chosen entry selects the command, not its position, so entries can be
        // added or moved without a change here. A destroyed menu value is swallowed without
        // running anything.
        if (message == UValue::kChanged && text) runFileMenuCommand(String(text));
        return;
    }
    if (value == getSideChainValue()) {
        if (message != UValue::kChanged || !engineOperator) return;
        // Read before the engine change scope opens, so the processor is switched back on only if
        // it was processing at the start. Both halves of the switch depend on this one answer.
        const bool wasProcessing = isProcessingActive();
        // The scope lasts to the end of this block, so the processor is stopped, the operator's
        // side chain switched and the processor started again within one engine change.
        EngineChangeScope engine;
        if (wasProcessing && processor) processor->setProcessing(false);
        engineOperator->setSideChainActive(value->getValue() > 0);
        if (wasProcessing && processor) processor->setProcessing(true);
        return;
    }
    if (own && message == UValue::kChanged) {
        switch (tag) {
        case kPresetSaveBrowserTag:
            // Puts the trigger back to 0 so that the next click is a change again. If this
            // setValue reports a change of its own, the nested call finds 0 and stops.
            if (value->getValue() != 0) value->setValue(0);
            break;
        case kPresetLoadBrowserTag:
            // The nested notification from setValue finds the guard set and skips this step, which
            // would otherwise call itself again. The guard is shared by the devices in this
            // program, which works because notifications run on the main thread.
            if (!loadBrowserGuard) {
                loadBrowserGuard = true;
                value->setValue(1);
                loadBrowserGuard = false;
            }
            break;
        case kSelectedUnitTag:
            // The value holds the unit's ID as it is. Without a controller, or with one that
            // offers no unit interface, the selection remains a value of the device alone.
            if (PluxEditController* controller = getEditController())
                if (IPluxUnitInfo* units = controller->getUnitInfo()) units->selectUnit(value->getValue());
            break;
        case kABToggleTag:
            getPluginState().exchangeAB();
            break;
        case kABCopyTag:
            // The reset to 0 further down may notify again; this test makes that second call do no
            // copy.
            if (value->getValue() != 0) {
                getPluginState().copyAB();
                value->setValue(0);
            }
            break;
        default:
            break;
        }
        // The base class still sees the change after the switch has acted on it, in contrast to
        // the file menu, the side chain and the plug-in parameters, which end with their own
        // return.
        PluxCtrlEffect::notify(sender, message);
        return;
    }
    PluxParamValue* param = message == UValue::kChanged ? pluginValueOf(value) : nullptr;
    // The owner is checked because a proxy can lead to a parameter of another device, whose
    // controller this one must not write to.
    if (param && param->getOwner() == this && isPluginTag(param->getTag())) {
        // A wrapped plug-in keeps processor and controller in step itself.
        param->setForwardToProcessor((getStateFlags() & kStateWrapped) == 0);
        // The controller is told first, with the normalized value that the parameter really holds
        // and not with what the sender asked for.
        if (PluxEditController* controller = getEditController())
            controller->setNormalizedValue(static_cast<Plux::ParamID>(param->getParameterId()),
                                           static_cast<float>(param->getNormalizedValue()));
        // A change takes one of two ways: an automatable parameter goes to the automation, if
        // there is one, with the time of the running group edit; otherwise the value is queued for
        // the processor directly. Doing both would hand on the same change twice.
        IDeviceAutomation* automation = getAutomation();
        if (automation && param->isAutomatable())
            automation->recordValue(getGroupEditTime(), this, param);
        else
            queueValue(param, 0);
        // The flag above applies to this one change, so it is set again before the method ends. An
        // early return added between the two places would leave a wrapped plug-in's parameter
        // switched off.
        param->setForwardToProcessor(true);
        setModified();
        return;
    }
    PluxCtrlEffect::notify(sender, message);
}

//------------------------------------------------------------------------------------------------
// The context menu

int32 PluxCtrlInternalEffect::buildContextMenu(FMessage* message, UMenu* menu) {
    // In this mode the menu is emptied and reported as handled, so nothing added earlier is shown.
    if (ioMode == kIoModeNoMenus) {
        menu->removeAllItems();
        return 1;
    }
    PluxEditController* controller = getEditController();
    // Asked from the plug-in's open window without a parameter: the control under the mouse.
    if (!message->hasAttribute(kParamIdAttribute) && !message->hasAttribute(kGlobalWantedAttribute) &&
        getEditorWindow()) {
        // The control found under the mouse is written into the message as a parameter ID. The
        // branch below then treats it exactly like a request that named its parameter from the
        // start.
        int32 tag = 0;
        IEditorWindows* windows = getEditorWindows();
        if (windows && windows->findValueTagAtMouse(tag))
            message->setInt(kParamIdAttribute, parameterOfTag(tag));
    }
    if (message->hasAttribute(kParamIdAttribute)) {
        // The menu is emptied before the parameter is looked up. If it is missing or not
        // automatable, the general entries further down are built on that empty menu.
        menu->removeAllItems();
        const auto id = static_cast<int32>(message->getInt(kParamIdAttribute));
        PluxParamValue* value = findParameterNode(tagOfParameter(id));
        if (value && value->isAutomatable()) {
            const String title = wideText(value->getTitle());
            // Without a command context the count is 0 and the quick control entries are left out,
            // which also protects the uses of the context inside the block.
            const int32 slots = commandContext ? commandContext->countQuickControls() : 0;
            if (slots > 0) {
                String text;
                text.printf(kAddQuickControlTitle, title.text16());
                UMenuItem* add = menu->addItem(text, kTagAddQuickControl, this);
                // The parameter ID travels in the item's attributes, since the tag only says which
                // command was chosen. selectMenuTag reads it back when the item is picked.
                if (add) add->useAttributes().setInt(kParamIdAttribute, id);
                text.printf(kQuickControlSlotMenuTitle, title.text16());
                auto* slotMenu = new UMenu(text);
                bool anyFree = false;
                // The second condition keeps the slot tags at or below kTagLastQuickControl, the
                // last one that selectMenuTag accepts. Slots beyond it get no entry.
                for (int32 slot = 0; slot < slots && kTagQuickControlSlot + slot <= kTagLastQuickControl;
                     ++slot) {
                    String entry;
                    // Slots count from 0 inside and from 1 in the menu: slot 0 is shown as 1.
                    entry.printf(kQuickControlSlotTitle, slot + 1);
                    String destination;
                    if (commandContext->getQuickControlDestination(slot, destination)) {
                        entry.append(u" : ");
                        entry.append(wideText(destination));
                    }
                    if (UMenuItem* item = slotMenu->addItem(entry, kTagQuickControlSlot + slot, this)) {
                        item->useAttributes().setInt(kParamIdAttribute, id);
                        item->useAttributes().setInt(kQuickControlSlotAttribute, slot);
                    }
                    if (commandContext->isQuickControlFree(slot)) anyFree = true;
                }
                // The plain Add entry searches for a free slot when it is selected, so it is
                // greyed out when none is left. The slot submenu stays usable, as it can name an
                // occupied slot.
                if (add && !anyFree) add->setEnabled(false);
                menu->addItem(slotMenu);
            }
            String text;
            text.printf(kShowAutomationTitle, title.text16());
            if (UMenuItem* show = menu->addItem(text, kTagShowAutomation, this))
                show->useAttributes().setInt(kParamIdAttribute, id);
            if (menu->countItems() > 0) menu->addItem(String(UMenuItem::kSeparatorTitle), 0, nullptr);
            // Returns without calling the base class, so a parameter's menu holds just the entries
            // made here.
            return 1;
        }
    }
    // The general menu: edit commands, randomizing and a submenu about the plug-in. It is reached
    // for a request without a parameter and for a parameter that cannot be automated.
    addStandardEditItems(menu);
    menu->addItem(String(UMenuItem::kSeparatorTitle), 0, nullptr);
    menu->addItem(String(kRandomizeTitle), kTagRandomize, this);
    menu->addItem(String(UMenuItem::kSeparatorTitle), 0, nullptr);
    String aboutTitle;
    aboutTitle.printf(kAboutMenuTitle, wideText(String(getTitle())).text16());
    auto* about = new UMenu(aboutTitle);
    // With true the controller is only asked whether it has help to show; selectMenuTag passes
    // false to open it. The About entry works the same way.
    if (controller && controller->openHelp(true)) about->addItem(String(kOpenHelpTitle), kTagOpenHelp, this);
    if (controller && controller->openAboutBox(true))
        about->addItem(String(kOpenAboutTitle), kTagOpenAbout, this);
    if (FComponentDescription* description = getComponentRegistry().findComponent(getClassID())) {
        String version(kVersionTitle);
        version.append(u" ");
        version.append(wideText(description->version));
        // The version line is information, not a command: it has tag 0, no target and is disabled.
        if (UMenuItem* item = about->addItem(version, 0, nullptr)) item->setEnabled(false);
        String vendor = wideText(description->getVendor());
        const String address = description->getURL();
        // The address is added in brackets only if there is one; otherwise the entry is the bare
        // vendor name, and the test below leaves it disabled.
        if (!address.isEmpty()) {
            vendor.append(u" (");
            vendor.append(wideText(address));
            vendor.append(u")...");
        }
        if (UMenuItem* item = about->addItem(vendor, kTagVendor, this))
            item->setEnabled(!isOlderFormatWrapped() && isWebAddress(address));
    }
    // Once added, the submenu belongs to the menu. An empty one is not added, so it has to be
    // released here.
    if (about->countItems() > 0)
        menu->addItem(about);
    else
        about->release();
    // The base class gets the same message last, so what it adds follows the entries above, and
    // its result is the answer.
    return PluxCtrlEffect::handleMessage(message);
}

// Returns true for a tag it knows, even when there was nothing to act on, and false only for a
// foreign tag, which the caller then gives to the base class.
bool PluxCtrlInternalEffect::selectMenuTag(FMessage* message, int32 tag) {
    PluxEditController* controller = getEditController();
    CmObject* itemObject = message->getObject(UMenuItem::kItemAttribute);
    FAttributes* attributes = itemObject && itemObject->isTypeOf("UMenuItem", true)
                                  ? static_cast<UMenuItem*>(itemObject)->getAttributes()
                                  : nullptr;
    // Reads a number that buildContextMenu stored in the item. A message without an item, or an
    // item without the attribute, gives the fallback, so the commands below need no separate
    // checks.
    auto itemInt = [&](const char8* key, int64 fallback) {
        int64 value = fallback;
        if (attributes && attributes->contains(key)) attributes->getInt(key, value);
        return value;
    };
    switch (tag) {
    case kTagOpenHelp:
        if (controller) controller->openHelp(false);
        return true;
    case kTagOpenAbout:
        if (controller) controller->openAboutBox(false);
        return true;
    case kTagVendor:
        if (FComponentDescription* description = getComponentRegistry().findComponent(getClassID())) {
            const String address = wideText(description->getURL());
            // The address is looked up and tested again instead of relying on the entry having
            // been enabled, because a selection message can arrive without the menu.
            if (isWebAddress(address)) FShellActions::shellOpen(address.text16());
        }
        return true;
    case kTagShowAutomation: {
        const auto id = static_cast<int32>(itemInt(kParamIdAttribute, -1));
        PluxParamValue* value = findParameterNode(tagOfParameter(id));
        if (value && commandContext) commandContext->showAutomationTrack(this, value);
        return true;
    }
    case kTagRandomize:
        randomizeParameters();
        return true;
    default:
        break;
    }
    // The quick control entries share one block of tags, from the Add entry to the last slot.
    if (tag < kTagAddQuickControl || tag > kTagLastQuickControl) return false;
    auto slot = static_cast<int32>(
        itemInt(kQuickControlSlotAttribute, tag == kTagAddQuickControl ? -1 : tag - kTagAddQuickControl));
    const int32 slots = commandContext ? commandContext->countQuickControls() : 0;
    // A negative slot means the first free one. The search runs at selection time, as assignments
    // may have changed since the menu was built; with none free the command ends without replacing
    // an occupied slot.
    if (slot < 0) {
        for (int32 i = 0; i < slots && slot < 0; ++i)
            if (commandContext->isQuickControlFree(i)) slot = i;
        if (slot < 0) return true;
    }
    // This also covers a missing command context: the slot count is then 0, so a slot of 0 or more
    // returns here before the context is used below.
    if (slot >= slots) return true;
    const auto id = static_cast<int32>(itemInt(kParamIdAttribute, -1));
    commandContext->assignQuickControl(slot, findParameterNode(tagOfParameter(id)));
    return true;
}

//------------------------------------------------------------------------------------------------
// Randomized parameters

bool PluxCtrlInternalEffect::randomizeParameters() {
    // Moves parameters a little from where they are instead of setting them anywhere in their
    // range. False means there was nothing to work on, not that no value changed.
    const int32 count = getParameterCount();
    PluxUnitNode* root = getRootUnit();
    if (count <= 0 || !root) return false;
    // The single edits below are bracketed as one group, and notify takes the group's time when it
    // records automation. endGroupEdit must follow on every way out, so the loop skips values with
    // continue and does not return.
    beginGroupEdit(-1.);
    for (PluxParamValue* value : getAllParamValues()) {
        // A disabled value is skipped, which includes the parameters of a frozen device, since
        // setFreezeLock disables them.
        if (!value || !value->plugIsEnabled() || value->isReadOnly() || !value->isAutomatable()) continue;
        // A new program would replace the other parameters as well, and a bypass would silence or
        // free the effect, so neither is left to chance.
        if (value->getParameterFlags() & (PluxParamValue::kProgramChange | PluxParamValue::kBypass)) continue;
        // A value of no unit below the root belongs to the root unit.
        FNode* unit = findUnitNodeOfValue(root, value);
        // The whole chain of units is tested, so a parameter in a subunit is skipped too when a
        // unit above it carries the text in its title.
        if (unitChainHolds(unit ? unit : root, root, kMidiControllerUnitText)) continue;
        // Both ends are included: a remainder of 0 gives 0.0 and 32767 gives 1.0. The remainder
        // also keeps the range the same where rand() returns larger numbers.
        const double r = double(std::rand() % 32768) / 32767.;
        const double current = value->getNormalizedValue();
        double next = current;
        if (value->getControlKind() == PluxParamValue::kControlContinuous) {
            // The shift lies between -0.05 and +0.05: from 0.5, an r of 1 leads to 0.55 and an r
            // of 0 to 0.45.
            next = current + (r - 0.5) / 10.;
        } else {
            const int32 minimum = value->getMin();
            const int32 maximum = value->getMax();
            const int32 span = maximum - minimum;
            // A parameter with a single step has no range to divide by, so it is handled apart.
            if (span == 0) {
                next = 0.;
            } else {
                int32 step = value->getValue();
                // About one in five values goes a step down, one in five a step up, and the rest
                // stay. With r at 0.9 a value of 3 becomes 4, unless 3 is already the maximum,
                // where the bound holds it.
                if (r < 0.2) step -= 1;
                if (r > 0.8) step += 1;
                step = step < minimum ? minimum : (step > maximum ? maximum : step);
                next = double(step) / double(span);
            }
        }
        // Unchanged values start no edit, so they leave no trace in automation.
        if (next == current) continue;
        value->beginEdit();
        value->setNormalizedValue(next);
        value->endEdit(true);
        value->valueEdited();
    }
    endGroupEdit();
    return true;
}

//------------------------------------------------------------------------------------------------
// Settings through the mixer clipboard

bool PluxCtrlInternalEffect::settingsMatchClass(FAttributes* settings) {
    // Settings without a readable class ID, or of another plug-in class, do not match.
    // pasteSettings relies on this before it gives the preset to the plug-in.
    if (!settings || !getClassID().isValid()) return false;
    auto* uid = new CmUID;
    const bool read = settings->restoreObject(PluxCtrlState::kPluginUID, uid);
    // The comparison needs the ID object, so it comes before the release.
    const bool same = read && FUID(uid->getTUID()) == getClassID();
    uid->release();
    return same;
}

bool PluxCtrlInternalEffect::copySettings() {
    MixerClipboard* clipboard = MixerClipboard::instance();
    if (!clipboard || !getClassID().isValid()) return false;
    auto* preset = new FMemoryStream;
    // The preset is written before anything reaches the clipboard, so a plug-in that cannot write
    // one leaves the earlier clipboard content in place.
    if (!runPresetOperation(kPresetWrite, preset)) {
        preset->release();
        return false;
    }
    // Writing leaves the position at the end; readers of the stored stream start from the
    // beginning.
    preset->rewind();
    auto* settings = new FAttributes;
    auto* uid = new CmUID(getClassID().getTUID());
    const bool named = settings->storeObject(PluxCtrlState::kPluginUID, uid);
    uid->release();
    // From here on the settings hold the stream, so it is not released separately any more; the
    // failure path below lets go of the settings alone.
    settings->setObject(PluxCtrlState::kPreset, preset, true);
    // The program name is optional: without a value for it, or with an empty text, the attribute
    // is left out and pasteSettings keeps its hands off the name.
    if (programNameValue) {
        String program;
        programNameValue->toString(program);
        if (!program.isEmpty()) settings->setString(PluxCtrlState::kCaskProgram, program);
    }
    if (!named) {
        settings->release();
        return false;
    }
    // Done after the last attribute is set, so that the stored objects are converted before the
    // clipboard gets the settings, which it then holds.
    settings->convertObjectsForArchive();
    clipboard->set(MixerClipboard::kPluginSettings, settings);
    return true;
}

bool PluxCtrlInternalEffect::pasteSettings() {
    MixerClipboard* clipboard = MixerClipboard::instance();
    CmObject* content = clipboard ? clipboard->getContent() : nullptr;
    // The kind and the type are both checked, because the cast below depends on the content really
    // being an attribute list.
    if (!clipboard || clipboard->getKind() != MixerClipboard::kPluginSettings || !content ||
        !content->isTypeOf("FAttributes", true))
        return false;
    auto* settings = static_cast<FAttributes*>(content);
    if (!settingsMatchClass(settings)) return false;
    CmObject* object = settings->getObject(PluxCtrlState::kPreset, "FMemoryStream");
    if (!object) return false;
    auto* preset = static_cast<FMemoryStream*>(object);
    // An earlier paste of the same content may have left the stream at its end, so each paste
    // starts by rewinding it.
    preset->rewind();
    const bool loaded = runPresetOperation(kPresetRead, preset);
    // The reference that getObject gave is released before the result is tested, so success and
    // failure share one release.
    preset->release();
    if (!loaded) return false;
    String program;
    // The name is set only after the preset has loaded, so a failed paste does not leave the name
    // of a program that is not there.
    if (settings->getString(PluxCtrlState::kCaskProgram, program) && !program.isEmpty())
        getProgramNameValue()->setString(wideText(program).text16());
    return true;
}

// The common entry for presets from the menu, the clipboard and the commands. The stream is used
// by write and read alone; the others take null. Conversions succeed when they produced at least
// one preset. Of these cases only reading marks the device as modified here.
bool PluxCtrlInternalEffect::runPresetOperation(PresetOperation operation, IPluxStream* stream) {
    switch (operation) {
    case kPresetWrite:
        return writePresetStream(stream);
    case kPresetRead:
        if (!loadPresetStream(stream)) return false;
        setModified();
        return true;
    case kPresetResetDefault:
        return loadDefaultPreset();
    case kPresetImportLegacy:
        return importLegacyFile() == kLegacyImported;
    case kPresetConvertPrograms:
        return convertPrograms(kConvertProgramList) > 0;
    case kPresetConvertXml:
        return convertPrograms(kConvertXmlPresets) > 0;
    }
    return false;
}

//------------------------------------------------------------------------------------------------
// The file menu and the control-surface prompts

void PluxCtrlInternalEffect::runFileMenuCommand(const String& text) {
    // The comparison is exact and case-sensitive, so the entries must be written in the menu
    // precisely as in these constants. Results are dropped, as a menu selection has nobody to
    // report to.
    if (sameText(text, kImportLegacyEntry))
        runPresetOperation(kPresetImportLegacy, nullptr);
    else if (sameText(text, kConvertProgramListEntry))
        runPresetOperation(kPresetConvertPrograms, nullptr);
    else if (sameText(text, kConvertXmlPresetsEntry))
        runPresetOperation(kPresetConvertXml, nullptr);
    else if (sameText(text, kCreateSurfaceCommand))
        runSurfaceCommand(true);
    else if (sameText(text, kLoadSurfaceCommand))
        runSurfaceCommand(false);
    // "Load Preset...", "Save Preset...", "Save as Default Preset" and the rest are the file
    // menu's own.
}

void PluxCtrlInternalEffect::fillSurfaceField(char8 (&field)[kSurfaceFieldSize], const String& text) {
    String narrow(text);
    narrow.toMultiByte();
    // The field is passed as a reference to an array, so sizeof gives its full size and not that
    // of a pointer. Clearing it first fills the rest with zeros and leaves an empty text when the
    // conversion gives no bytes.
    std::memset(field, 0, sizeof(field));
    const char8* bytes = narrow.text8();
    if (!bytes) return;
    // At most the size less one is copied, so the last byte keeps its zero and a longer entry is
    // cut off but still terminated.
    std::strncpy(field, bytes, kSurfaceFieldSize - 1);
}

bool PluxCtrlInternalEffect::runSurfaceCommand(bool create) {
    IDialogs* dialogs = IDialogs::instance();
    if (!dialogs) return false;
    // Lives in this call, and the prompts below write straight into it through their field
    // pointers.
    SurfaceIdentity identity;
    struct Prompt {
        const char16* title;
        const char16* prompt;
        const char16* initial;
        // A pointer to the whole array, which keeps the size in the type as fillSurfaceField
        // demands.
        char8 (*field)[kSurfaceFieldSize];
    };
    const Prompt prompts[] = {
        {kRemoteNameTitle, kRemoteNamePrompt, kRemoteNameDefault, &identity.name},
        {kVendorNameTitle, kVendorNamePrompt, kVendorNameDefault, &identity.vendor},
        {kVersionPromptTitle, kVersionPrompt, kVersionDefault, &identity.version},
    };
    for (const Prompt& prompt : prompts) {
        String entered;
        // Cancelling one prompt ends the command; the fields filled so far vanish with the local
        // identity.
        if (!dialogs->inputText(prompt.title, prompt.prompt, prompt.initial, entered)) return false;
        fillSurfaceField(*prompt.field, entered);
    }
    int32 cells = kDefaultCellsPerPage;
    // The number of cells is asked for only when a surface is created; loading passes the default.
    if (create) {
        String initial;
        initial.printf(u"%d", kDefaultCellsPerPage);
        String entered;
        if (!dialogs->inputText(kCellsTitle, kCellsPrompt, initial.text16(), entered)) return false;
        String narrow(entered);
        narrow.toMultiByte();
        // strtol reads leading digits and ignores the rest: "12 cells" gives 12, while "abc" or an
        // empty text gives 0 and is refused below.
        const long number = narrow.text8() ? std::strtol(narrow.text8(), nullptr, 10) : 0;
        // Tested while still a long, so a number too large for int32 is refused before the
        // narrowing cast.
        if (number < 1 || number > kMaxCellsPerPage) return false;
        cells = static_cast<int32>(number);
    }
    return runSurfaceLayout(create, identity, cells);
}

bool PluxCtrlInternalEffect::runSurfaceLayout(bool, const SurfaceIdentity&, int32) {
    // No remote representation can be built or loaded yet: the command makes no file.
    return false;
}
