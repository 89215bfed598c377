/*
 * Implements the tree node that stands for a device: it keeps a title, class ids and automation
 * switches, and hands out values by tag, name or class-id path. Edits of its values come back
 * through `notify`, which passes a switch edit on to the nearest automation root, and from there
 * it spreads down the tree. Window messages and the destructor drive the undo hooks, while
 * listeners are told through another hook, so this code needs no knowledge of who installed them.
 * `IDeviceNode` calls are forwarded by a small part object to the owning node and answered as
 * plain pointers, some of them into shared buffers.
 */
#include "sequencer/mixer/devices/pdevicenode.h"

#include "sequencer/base/objects/cmuid.h"
#include "sequencer/base/objects/iupdatehandler.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/base/strings/istring.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/mixer/devices/pdeviceparameters.h"
#include "sequencer/ui/localization/ftranslator.h"
#include "sequencer/ui/values/ivalueplug.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/window/core/windowmessages.h"
#include "sequencer/win/iapplicationside.h"

#include <cstring>

CMOBJECT_REGISTER_ABSTRACT(PDeviceNode, FNode, 0)

namespace {

// The default class ids every node carries: the second one ends up first.
constexpr TUID kNodeClassIdA = makeTUID(0xCA1729D0, 0x88FC4857, 0x937F78CC, 0x37D45B48);
constexpr TUID kNodeClassIdB = makeTUID(0xAB9705CD, 0x467B4D7A, 0x946C8860, 0xC504F492);

// The hooks are plain globals shared by all nodes and stay null until somebody installs them, so
// every use tests for null first.
PDeviceNode::DeviceListenerHook deviceListenerHook = nullptr;
PDeviceNode::PurgeUndoHook purgeUndoHook = nullptr;
PDeviceNode::ActionFlagHook actionFlagHook = nullptr;
PDeviceNode::EditorOpener* editorOpener = nullptr;

// Has to equal `kActionRecordingOpen` (0x2) of the undo code, because the bare number is handed to
// the action flag hook as the mask.
constexpr int32 kActionRecording = 0x2;

// The text buffers `IDeviceNode` answers in: shared by all nodes, main thread only.
String& sharedTitleBuffer() {
    // The buffer outlives the call, so a pointer into it may be returned; the next answer written
    // to the same buffer, for whichever node, replaces the text.
    static String buffer;
    return buffer;
}

String& sharedLabelBuffer() {
    static String buffer;
    return buffer;
}

String& sharedPathBuffer() {
    static String buffer;
    return buffer;
}

const char16* emptyWide() {
    static const char16 empty[1] = {0};
    return empty;
}

void tellNodeListeners(PDeviceNode* node, int32 message) {
    if (deviceListenerHook) deviceListenerHook(node, message);
}

// Drops a value the node made, first unhooking it from the node so that a value that outlives
// the node never reports to a freed controller.
void releaseOwnValue(UValue*& value, PDeviceNode* node) {
    // The controller is cleared only if it is this node, since a shared value may report to
    // another one. Taking the pointer by reference lets the caller's member end up null.
    if (!value) return;
    if (value->getController() == node) value->setController(nullptr, value->getTag(), false);
    value->release();
    value = nullptr;
}

// A copy of one of the node's values whose controller is moved from the original to the copy.
template <class Value> Value* copyOwnValue(Value* value, const PDeviceNode* from, PDeviceNode* to) {
    // If the clone still names the source node as its controller, it is redirected; otherwise
    // edits of the copy would be reported to the original node.
    auto* copy = static_cast<Value*>(value->clone());
    if (copy->getController() == from) copy->setController(to, copy->getTag(), false);
    return copy;
}

bool isHexDigit(char8 c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// One class-id path segment at text: "[" 32 hex digits "]" or "[" 32 hex digits "," 1-4 digits
// "]". Answers the characters consumed, 0 when malformed; index is -1 without a number.
int32 parseSegment(const char8* text, FUID& id, int32& index) {
    // The checks run from left to right and stop at the first mismatch. A terminator is no hex
    // digit, so a text that is too short ends the loop before anything behind it is read.
    if (text[0] != '[') return 0;
    char8 digits[33];
    for (int32 i = 0; i < 32; ++i) {
        if (!isHexDigit(text[1 + i])) return 0;
        digits[i] = text[1 + i];
    }
    digits[32] = 0;
    if (!id.fromString(digits)) return 0;
    const char8* cursor = text + 33;
    index = -1;
    if (*cursor == ']') return 34;
    if (*cursor != ',') return 0;
    ++cursor;
    int32 count = 0;
    int32 number = 0;
    while (*cursor >= '0' && *cursor <= '9') {
        // The limit of four digits keeps the number at 9999 or less, so the sum cannot overflow.
        if (++count > 4) return 0;
        number = number * 10 + (*cursor - '0');
        ++cursor;
    }
    if (count == 0 || *cursor != ']') return 0;
    index = number;
    // Counts the closing bracket too: with the index "12" the segment is 1 + 32 + 1 + 2 + 1 = 37
    // characters long, and the caller advances by that.
    return static_cast<int32>(cursor + 1 - text);
}

bool startsWithTag(const char8* text) {
    return std::strncmp(text, "[Tag:", 5) == 0;
}

// "[Tag:n]" -> n; false when the form is not complete.
bool parseTagName(const char8* text, int32& tag) {
    // Skips the five characters of "[Tag:", so `startsWithTag` must have accepted the text before.
    // Whatever follows the closing bracket is ignored: "[Tag:12]x" gives 12.
    const char8* cursor = text + 5;
    int64 number = 0;
    int32 count = 0;
    while (*cursor >= '0' && *cursor <= '9') {
        number = number * 10 + (*cursor - '0');
        // Tested after each digit, so the 64-bit number never gets near its own limit: 2147483647
        // passes, 2147483648 is refused. `tag` is written only on success.
        if (number > 0x7FFFFFFF) return false;
        ++cursor;
        ++count;
    }
    if (count == 0 || *cursor != ']') return false;
    tag = static_cast<int32>(number);
    return true;
}

// The string object a message carries under "String", as its text interface.
IString* messageString(FMessage* message) {
    // The result is borrowed: the reference that `queryInterface` adds is given back at once, so
    // callers must not release it nor use it after the message is gone.
    FUnknown* unknown = message->getUnknown(UValue::kValueNameKey);
    if (!unknown) return nullptr;
    void* object = nullptr;
    if (unknown->queryInterface(IString::iid, &object) != kResultOk || !object) return nullptr;
    auto* string = static_cast<IString*>(object);
    string->release(); // the message keeps it alive
    return string;
}

} // namespace

//------------------------------------------------------------------------------------------------
// Construction and destruction

PDeviceNode::PDeviceNode(const char8* name, const char16* titleText, FNode* parent)
    : FNode(name, parent), title(new UStringValue), className(name ? name : ""), writeEnable(new UValue),
      readEnable(new UValue) {
    writeEnable->plugSetOption(IValuePlug::kOptionFlag4000, true);
    readEnable->plugSetOption(IValuePlug::kOptionFlag4000, true);
    classIds.setOwnership(CmContainer::kSharing);
    for (const TUID* id : {&kNodeClassIdA, &kNodeClassIdB}) {
        auto* entry = new CmUID(*id);
        classIds.prepend(entry);
        // The list keeps its own reference, so the one from `new` is given back here.
        entry->release();
    }
    // A title that is passed in is taken as it stands, while a name used in its place goes through
    // the translator. With neither, the title stays as it was created. No controller is attached
    // yet, so the node hears nothing of this.
    if (titleText) {
        title->setString(titleText);
    } else if (name) {
        String wide(getName());
        wide.toWideString();
        title->setString(FTranslator::instance()->translate(wide.text16()));
    }
}

PDeviceNode::PDeviceNode() : PDeviceNode(nullptr, nullptr, nullptr) {}

// Title and both switches are cloned, so the copy can be edited on its own. The automation object,
// `disableAutomation` and `presetChoice` are shared with the original, which is why each gets a
// reference below that the destructor gives back.
PDeviceNode::PDeviceNode(const PDeviceNode& other)
    : FNode(other), title(copyOwnValue(other.title, &other, this)), className(other.className),
      automation(other.automation), writeEnable(copyOwnValue(other.writeEnable, &other, this)),
      readEnable(copyOwnValue(other.readEnable, &other, this)), disableAutomation(other.disableAutomation),
      observer(other.observer), nodeFlags(other.nodeFlags), presetChoice(other.presetChoice),
      classIds(other.classIds), modified(other.modified) {
    if (automation) automation->addRef();
    if (disableAutomation) disableAutomation->addRef();
    if (presetChoice) presetChoice->addRef();
}

PDeviceNode::~PDeviceNode() {
    tellNodeListeners(this, kDestroyed);
    // Directly to the dependents: the node's own override would tell the listeners again.
    if (IUpdateHandler* handler = FObject::getUpdateHandler()) handler->triggerUpdates(this, kDestroyed);
    releaseOwnValue(presetChoice, this);
    releaseOwnValue(disableAutomation, this);
    // Undo steps hold a bare pointer to the node, so they must leave the histories before its
    // memory goes. The node's base part is still whole here, which the hook needs to read the
    // node's flags.
    if (purgeUndoHook) purgeUndoHook(this);
    // The automation object is held with a reference from setAutomation and the copy constructor.
    if (automation) automation->release();
    automation = nullptr;
    classIds.removeAll();
    releaseOwnValue(writeEnable, this);
    releaseOwnValue(readEnable, this);
    // The member is nulled before the value is released, so code that runs during the release and
    // tests `title`, as `findChild` does, finds null and not a dying object.
    UValue* titleValue = title;
    title = nullptr;
    releaseOwnValue(titleValue, this);
    if (UpdateHandler* handler = UpdateHandler::instance(false)) {
        // The handler keeps bare pointers: nothing queued may reach this address once it is freed.
        handler->cancelDeferedChanges(this);
        handler->removeDependent(this, nullptr);
    }
}

//------------------------------------------------------------------------------------------------
// Replaced operations of the bases

tresult PDeviceNode::queryInterface(const TUID& id, void** obj) {
    // The parts are members of the node and share its lifetime, so the reference is taken on the
    // node itself and the caller has to release it as usual.
    if (id == IController::iid) {
        addRef();
        *obj = static_cast<IController*>(&controllerPart);
        return kResultOk;
    }
    if (id == IDeviceNode::iid || id == IDeviceNode::iid2) {
        addRef();
        *obj = static_cast<IDeviceNode*>(&deviceNodePart);
        return kResultOk;
    }
    return FNode::queryInterface(id, obj);
}

void PDeviceNode::notifyChanged(int32 message) {
    // Destruction is told to the listeners at once and before the base passes it on; messages that
    // come through delivery reach them from `onChangeDelivered`.
    if (message == kDestroyed) tellNodeListeners(this, kDestroyed);
    FNode::notifyChanged(message);
}

void PDeviceNode::onChangeDelivered(int32 message) {
    tellNodeListeners(this, message);
}

void PDeviceNode::notify(CmObject* sender, int32 message) {
    // The null test matters for the next comparison: without a `presetChoice`, a null sender would
    // otherwise be taken for it.
    if (message != UValue::kChanged || !sender) return;
    if (sender == presetChoice) {
        applySelectedPreset();
        return;
    }
    if (sender == disableAutomation) {
        if (automation) {
            automation->setDisabled(disableAutomation->getValue() > 0);
            // The state is read back from the automation object, so the value shows what was
            // really set even if the request was not followed. Without an automation object it
            // falls back to 0.
            disableAutomation->setValue(automation->isDisabled() ? 1 : 0);
        } else {
            disableAutomation->setValue(0);
        }
        return;
    }
    UValue* value = UValue::cast(sender);
    if (!value) return;
    if (value->getTag() == kTagReadEnable)
        onSwitchEdited(value, false);
    else if (value->getTag() == kTagWriteEnable)
        onSwitchEdited(value, true);
}

// An edit of one node's switch is applied to the automation root above it with `stopAtRoots`
// false, so the whole tree under that root follows, nested roots included. While automation is
// disabled the edit is undone by setting the value back to 0.
void PDeviceNode::onSwitchEdited(UValue* value, bool write) {
    if (isAutomationDisabled()) {
        value->setValue(0);
        return;
    }
    const bool on = value->getValue() != value->getMin();
    PDeviceNode* root = findAutomationRoot();
    if (!root) return;
    if (!write) {
        root->setReadEnabled(on, false);
        return;
    }
    // This has to come before `setWriteEnabled`: an automation object attached during the message
    // is then told about the switch. If none gets attached, the switches are still set.
    if (on && !root->automation) {
        // The application makes the automation object and attaches it to the root.
        if (IApplicationSide* application = IApplicationSide::instance()) {
            auto* message = new FMessage("CreateAutomation");
            message->setObject("DeviceNode", root, 2);
            application->handleMessage(message);
            message->release();
        }
    }
    root->setWriteEnabled(on, false);
}

// Answers 1 for a handled message, 0 for one the node does not know, and -1 for a known query that
// lacks its value or string or finds no answer.
int32 PDeviceNode::handleMessage(FMessage* message) {
    if (!message) return 0;
    if (message->isMessage(UValue::kGetValueNameMessage) || message->isMessage(kGetValueIdMessage)) {
        UValue* value = UValue::cast(message->getObject(UValue::kValueAttribute));
        IString* string = messageString(message);
        if (!value || !string) return -1;
        String text;
        bool found = false;
        if (message->isMessage(UValue::kGetValueNameMessage))
            found = getParameterTitle(value->getTag(), text);
        else if (value->getController() == this)
            found = getParameterName(value->getTag(), text);
        if (!found) return -1;
        text.toWideString();
        string->setText16(text.text16());
        return 1;
    }
    if (message->isMessage(kGetClassIdMessage)) {
        IString* string = messageString(message);
        if (!string) return -1;
        if (isMixerChannel()) {
            string->setText8("Channel");
        } else {
            String text(className);
            text.toWideString();
            string->setText16(text.text16());
        }
        return 1;
    }
    // A change of window type must not cost the user the undo entries. The type change message
    // sets the flag, the close that follows then skips the purge, and the next windowized message
    // leaves the recording bit alone and clears the flag. A later close without that flag purges
    // the entries and ends recording.
    if (message->isMessage(WindowMessage::kBeforeClose)) {
        if (!hasNodeFlag(kNodeWindowTypeChange)) {
            if (purgeUndoHook) purgeUndoHook(this);
            if (actionFlagHook) actionFlagHook(this, kActionRecording, false);
        }
        return 1;
    }
    if (message->isMessage(WindowMessage::kTypeChange)) {
        setNodeFlag(kNodeWindowTypeChange, true);
        return 1;
    }
    if (message->isMessage(WindowMessage::kWindowized)) {
        if (!hasNodeFlag(kNodeWindowTypeChange) && actionFlagHook)
            actionFlagHook(this, kActionRecording, true);
        setNodeFlag(kNodeWindowTypeChange, false);
        return 1;
    }
    return 0;
}

FNode* PDeviceNode::findChild(const char8* name) {
    // Names win over titles: only when the base finds nothing are the titles compared, and the
    // first child with an equal title is the answer.
    if (FNode* found = FNode::findChild(name)) return found;
    if (!name) return nullptr;
    const String wanted(name);
    const int32 count = countChildren();
    for (int32 i = 0; i < count; ++i) {
        PDeviceNode* child = cast(childAt(i));
        if (child && child->title && child->title->getString().compare(wanted) == 0) return child;
    }
    return nullptr;
}

// Passes over plain tree nodes, as findAutomationRoot does: a stored "Children" entry may put one
// between device nodes, and the device nodes above it still own the automation.
IDeviceAutomation* PDeviceNode::findNearestAutomation() {
    for (FNode* node = this; node; node = node->getParent()) {
        PDeviceNode* device = cast(node);
        if (device && device->automation) return device->automation;
    }
    return nullptr;
}

bool PDeviceNode::addChild(FNode* child) {
    // Must be found out before the base call, since afterwards the parent is this node in either
    // case. It keeps a repeated add from announcing the same child twice.
    const bool alreadyHere = child && child->getParent() == this && indexOfChild(child) >= 0;
    if (!FNode::addChild(child)) return false;
    if (alreadyHere) return true;
    if (PDeviceNode* node = cast(child)) {
        if (IDeviceAutomation* nearest = findNearestAutomation()) nearest->nodeAdded(node);
    }
    return true;
}

bool PDeviceNode::removeChild(FNode* child) {
    PDeviceNode* node = cast(child);
    if (node && indexOfChild(node) >= 0) {
        // The automation object is told while the child is still in the tree, so it can still look
        // at the child's place there.
        if (IDeviceAutomation* nearest = findNearestAutomation()) nearest->nodeRemoved(node);
    }
    return FNode::removeChild(child);
}

//------------------------------------------------------------------------------------------------
// Node operations

bool PDeviceNode::isActive() {
    // The question climbs from parent to parent until an override answers it. A topmost node
    // without one gives false, and a parent that is no device node ends the climb, unlike in
    // `findAutomationRoot`.
    PDeviceNode* parent = cast(getParent());
    return parent && parent->isActive();
}

PDeviceNode* PDeviceNode::getDevice() {
    PDeviceNode* parent = cast(getParent());
    return parent ? parent->getDevice() : nullptr;
}

void PDeviceNode::setTitle(const char16* text) {
    // The controller is attached before the text is set, so this change can already be reported to
    // the node under `kTagTitle`.
    if (!title->getController()) title->setController(this, kTagTitle, false);
    title->setString(text);
}

const char16* PDeviceNode::getTitle() {
    return title->getString().text16();
}

int32 PDeviceNode::countClassIds() {
    return classIds.count();
}

CmUID* PDeviceNode::getClassId(int32 index) {
    CmObject* entry = classIds.at(index);
    return entry && entry->isTypeOf("CmUID", true) ? static_cast<CmUID*>(entry) : nullptr;
}

bool PDeviceNode::hasClassId(const FUID& id) {
    for (const CmLink* link = classIds.getHead(); link; link = link->next) {
        if (link->object->isTypeOf("CmUID", true) &&
            static_cast<const FUID&>(*static_cast<CmUID*>(link->object)) == id)
            return true;
    }
    return false;
}

void PDeviceNode::addClassId(CmUID* id) {
    // Prepending puts the newest id first. As in the constructor, the caller keeps its own
    // reference and has to release it.
    if (id) classIds.prepend(id);
}

bool PDeviceNode::collectAutomatableValues(int32, int32, CmContainer&) {
    return false;
}

FObject* PDeviceNode::createView(int32 viewId) {
    PDeviceNode* parent = cast(getParent());
    return parent ? parent->createView(viewId) : nullptr;
}

int64 PDeviceNode::getParameterInfo(int32, int32, const char8*) {
    return 0;
}

bool PDeviceNode::checkCondition(const char8* name) {
    if (name && std::strcmp(name, "HasPresetValue") == 0) return getPresetChoiceValue() != nullptr;
    return false;
}

UView* PDeviceNode::createView(const char8*, UIViewElement*) {
    // The preset selector view ("Presets" of class "PresetChoice") comes with the preset views.
    return nullptr;
}

// Takes over the caller's reference. If the same value is passed again, the member already holds
// one, so the surplus reference is released; otherwise the new value is in place before the old
// one is unhooked and dropped.
void PDeviceNode::setPresetChoice(UValue* value) {
    if (value == presetChoice) {
        if (value) value->release();
        return;
    }
    UValue* previous = presetChoice;
    presetChoice = value;
    releaseOwnValue(previous, this);
}

//------------------------------------------------------------------------------------------------
// Automation switches

void PDeviceNode::switchChildren(bool write, bool on, bool stopAtRoots) {
    const int32 count = countChildren();
    for (int32 i = 0; i < count; ++i) {
        PDeviceNode* child = cast(childAt(i));
        // With `stopAtRoots`, a child that is an automation root keeps its switches, and so does
        // everything below it. Children that are no device nodes are passed over together with
        // their subtrees.
        if (!child || (stopAtRoots && child->hasNodeFlag(kNodeAutomationRoot))) continue;
        if (write)
            child->setWriteEnabled(on, stopAtRoots);
        else
            child->setReadEnabled(on, stopAtRoots);
    }
}

void PDeviceNode::setWriteEnabled(bool on, bool stopAtRoots) {
    writeEnable->setValue(on ? 1 : 0);
    if (automation) automation->writeEnabledChanged(on);
    switchChildren(true, on, stopAtRoots);
    // Writing implies reading. With both switches off, turning write on sets write to 1, finds
    // read at 0 and calls `setReadEnabled(true)`, which does not call back. The early return
    // leaves the change message to that call, so it is posted once for this node.
    if (on && !isReadEnabled()) {
        setReadEnabled(true, stopAtRoots);
        return;
    }
    postSwitchChange();
}

void PDeviceNode::setReadEnabled(bool on, bool stopAtRoots) {
    readEnable->setValue(on ? 1 : 0);
    if (automation) automation->readEnabledChanged(on);
    switchChildren(false, on, stopAtRoots);
    // The counterpart of the rule in `setWriteEnabled`: a node that no longer reads may not write
    // either. The nested call passes false, so it cannot lead back here.
    if (!on && isWriteEnabled()) {
        setWriteEnabled(false, stopAtRoots);
        return;
    }
    postSwitchChange();
}

// Tells the device this node belongs to and then each device further up. The walk steps to the
// parent before it asks for a device again, because a device that answers itself would otherwise
// keep the loop on the spot.
void PDeviceNode::postSwitchChange() {
    PDeviceNode* device = getDevice();
    while (device) {
        device->notifyChangedLater(kSwitchesChanged);
        PDeviceNode* parent = cast(device->getParent());
        if (!parent) break;
        device = parent->getDevice();
    }
}

bool PDeviceNode::isWriteEnabled() {
    return writeEnable->getValue() != 0;
}

UValue* PDeviceNode::getWriteEnableValue() {
    // The controller is attached when the value is first asked for, and one that is already set is
    // kept. The tag is needed because `notify` tells the two switches apart by it.
    if (!writeEnable->getController()) writeEnable->setController(this, kTagWriteEnable, false);
    return writeEnable;
}

bool PDeviceNode::isReadEnabled() {
    return readEnable->getValue() != 0;
}

UValue* PDeviceNode::getReadEnableValue() {
    if (!readEnable->getController()) readEnable->setController(this, kTagReadEnable, false);
    return readEnable;
}

UValue* PDeviceNode::getAutomationSwitchValue(int32 tag) {
    if (tag == kTagWriteEnable) return getWriteEnableValue();
    if (tag == kTagReadEnable) return getReadEnableValue();
    return nullptr;
}

void PDeviceNode::setAutomation(IDeviceAutomation* newAutomation) {
    if (newAutomation == automation) return;
    // The new reference is taken before the old one is dropped, and the member changes in between,
    // so it never points to a released object.
    if (newAutomation) newAutomation->addRef();
    IDeviceAutomation* previous = automation;
    automation = newAutomation;
    if (previous) previous->release();
    // Without an automation object nothing could read or write, so the switches go off, except
    // below nested roots, which have their own. The member is already null, so the previous object
    // does not hear of it.
    if (!automation && (isReadEnabled() || isWriteEnabled())) {
        setReadEnabled(false, true);
        setWriteEnabled(false, true);
    }
    if (automation && disableAutomation) disableAutomation->setValue(automation->isDisabled() ? 1 : 0);
}

bool PDeviceNode::isAutomationActive() {
    return automation && (automation->isReading() || automation->isWriting());
}

bool PDeviceNode::isAutomationDisabled() {
    // The automation object has the last word; the value counts only while there is none.
    if (automation) return automation->isDisabled();
    return disableAutomation && disableAutomation->getValue() > 0;
}

PDeviceNode* PDeviceNode::findAutomationRoot() {
    for (FNode* node = this; node; node = node->getParent()) {
        PDeviceNode* device = cast(node);
        if (device && device->hasNodeFlag(kNodeAutomationRoot)) return device;
    }
    return nullptr;
}

UValue* PDeviceNode::getDisableAutomationValue() {
    // Made on first demand and set to the current state. Its tag is 0, so `notify` recognises it
    // by its pointer and not by tag.
    if (!disableAutomation) {
        disableAutomation = new UValue;
        disableAutomation->setController(this, 0, false);
        if (automation) disableAutomation->setValue(automation->isDisabled() ? 1 : 0);
    }
    return disableAutomation;
}

void PDeviceNode::setFreezeLock(bool on, int32 kind) {
    if (kind == 1) {
        // Only a real change is reported, so repeating the call sends nothing for this node; the
        // children are visited in either case.
        if (on != hasNodeFlag(kNodeFrozen)) {
            setNodeFlag(kNodeFrozen, on);
            notifyChangedLater(kFreezeChanged);
            if (observer) observer->notify(this, kFreezeChanged);
        }
    } else if (kind == 0) {
        // Locking sets the value directly and not through `setWriteEnabled`, so reading stays on.
        // Unlocking makes the switch usable again but does not turn writing back on.
        if (on && isWriteEnabled()) writeEnable->setValue(0);
        writeEnable->plugSetEnabled(!on);
    }
    const int32 count = countChildren();
    for (int32 i = 0; i < count; ++i) {
        if (PDeviceNode* child = cast(childAt(i))) child->setFreezeLock(on, kind);
    }
}

//------------------------------------------------------------------------------------------------
// Modified flag

bool PDeviceNode::isModified() {
    return modified || anyChild(&PDeviceNode::isModified);
}

bool PDeviceNode::anyChild(bool (PDeviceNode::*test)()) {
    const int32 count = countChildren();
    for (int32 i = 0; i < count; ++i) {
        PDeviceNode* child = cast(childAt(i));
        if (child && (child->*test)()) return true;
    }
    return false;
}

void PDeviceNode::clearModified() {
    modified = false;
    const int32 count = countChildren();
    for (int32 i = 0; i < count; ++i) {
        // The whole subtree has to be cleared, since one modified child is enough to make
        // `isModified` true for every device node above it.
        if (PDeviceNode* child = cast(childAt(i))) child->clearModified();
    }
}

//------------------------------------------------------------------------------------------------
// Values by name

PDeviceNode* PDeviceNode::resolveClassIdPath(const char8* path, const char8** rest, FUID* lastClassId) {
    if (!path) return nullptr;
    PDeviceNode* node = this;
    const char8* cursor = path;
    FUID last;
    // A "[Tag:" segment ends the path and is left in `rest` for the caller. A text that does not
    // begin with "[" gives this node and the whole text as `rest`; on failure neither output is
    // written.
    while (*cursor == '[' && !startsWithTag(cursor)) {
        FUID id;
        int32 index = -1;
        const int32 consumed = parseSegment(cursor, id, index);
        if (consumed == 0) return nullptr;
        if (index < 0) {
            // A segment without an index does not move: it just demands that the current node
            // carries the id.
            if (!node->hasClassId(id)) return nullptr;
        } else {
            PDeviceNode* next = nullptr;
            int32 seen = 0;
            const int32 count = node->countChildren();
            for (int32 i = 0; i < count && !next; ++i) {
                PDeviceNode* child = cast(node->childAt(i));
                // `seen` advances only for children that carry the id. With index 1 the first
                // match compares 0 and is passed over, the second compares 1 and is taken.
                if (child && child->hasClassId(id) && seen++ == index) next = child;
            }
            if (!next) return nullptr;
            node = next;
        }
        last = id;
        cursor += consumed;
    }
    if (rest) *rest = cursor;
    if (lastClassId) *lastClassId = last;
    return node;
}

UValue* PDeviceNode::findValue(const char8* name) {
    if (!name) return nullptr;
    if (startsWithTag(name)) {
        int32 tag = -1;
        if (parseTagName(name, tag)) {
            // A tag that is malformed or unknown is no final miss: the text goes on to the fixed
            // names and the lookup by name below.
            if (UValue* value = getParameterValue(tag)) return value;
        }
    } else if (name[0] == '[') {
        const char8* rest = nullptr;
        PDeviceNode* node = resolveClassIdPath(name, &rest);
        // At least one segment has been used up here, so each nested call gets a shorter text and
        // the recursion ends. "[id,0][Tag:5]", with a full id, asks the first matching child for
        // "[Tag:5]".
        if (node && rest != name) return node->findValue(rest);
    }
    if (std::strcmp(name, PDeviceParameterName::kReadEnable) == 0) return getReadEnableValue();
    if (std::strcmp(name, PDeviceParameterName::kWriteEnable) == 0) return getWriteEnableValue();
    if (std::strcmp(name, "preset") == 0) return presetChoice;
    if (std::strcmp(name, "deviceName") == 0) return title;
    if (std::strcmp(name, "disableAutomation") == 0) return getDisableAutomationValue();
    // The answer carries a pointer in an integer. An override must therefore put in the address of
    // the `UValue` itself, not of one of its interfaces; the 0 of the base version becomes null.
    return reinterpret_cast<UValue*>(getParameterInfo(kParamValueByName, 0, name));
}

PDeviceNode* PDeviceNode::fromInterface(IDeviceNode* node) {
    return cast(castToCmObject(node));
}

PDeviceNode* PDeviceNode::cast(CmObject* object) {
    // Null gives null, so parents and children can be passed in unchecked. The type test has to
    // precede the `static_cast`, which checks nothing itself.
    return object && object->isTypeOf("PDeviceNode", true) ? static_cast<PDeviceNode*>(object) : nullptr;
}

//------------------------------------------------------------------------------------------------
// Hooks

void PDeviceNode::setDeviceListenerHook(DeviceListenerHook hook) {
    deviceListenerHook = hook;
}

void PDeviceNode::setUndoHooks(PurgeUndoHook purge, ActionFlagHook setActionFlag) {
    purgeUndoHook = purge;
    actionFlagHook = setActionFlag;
}

void PDeviceNode::setEditorOpener(EditorOpener* opener) {
    editorOpener = opener;
}

PDeviceNode::EditorOpener* PDeviceNode::getEditorOpener() {
    return editorOpener;
}

FObject* PDeviceNode::openEditor(PDeviceNode* node, bool show) {
    // The opener is tested before the view is made, so no view is created that nobody would take.
    if (!node || !editorOpener) return nullptr;
    FObject* view = node->createView(0);
    if (!view) return nullptr;
    return editorOpener->openEditorWindow(node, view, show);
}

//------------------------------------------------------------------------------------------------
// IDeviceNode

int32 PDeviceNode::DeviceNodePart::getParameterTag(int32 index) {
    return static_cast<int32>(owner->getParameterInfo(kParamTagAt, index, nullptr));
}

const char16* PDeviceNode::DeviceNodePart::getParameterTitle(int32 tag) {
    String& buffer = sharedTitleBuffer();
    // Cleared first, because the buffer still holds the answer for the last parameter. The
    // returned text is good until the next title is asked for; labels use a buffer of their own,
    // so a title and a label can be held side by side.
    buffer.assign(emptyWide());
    if (!owner->getParameterTitle(tag, buffer)) return emptyWide();
    buffer.toWideString();
    return buffer.text16();
}

const char16* PDeviceNode::DeviceNodePart::getParameterLabel(int32 tag) {
    String& buffer = sharedLabelBuffer();
    buffer.assign(emptyWide());
    if (!owner->getParameterLabel(tag, buffer)) return emptyWide();
    buffer.toWideString();
    return buffer.text16();
}

IValuePlug* PDeviceNode::DeviceNodePart::findValue(const char8* name) {
    return UValue::getPlugInterface(owner->findValue(name));
}

IValuePlug* PDeviceNode::DeviceNodePart::getValue(int32 tag) {
    return UValue::getPlugInterface(owner->getParameterValue(tag));
}

IDeviceNode* PDeviceNode::DeviceNodePart::getChild(int32 index) {
    // The index counts all children, including plain tree nodes, and those give null. A null in
    // the middle therefore does not mean that the children have ended.
    PDeviceNode* child = cast(owner->childAt(index));
    return child ? child->getDeviceNodeInterface() : nullptr;
}

const char8* PDeviceNode::DeviceNodePart::getPath() {
    String& buffer = sharedPathBuffer();
    buffer.assign("");
    // The qualified call picks the base's path even where a node class overrides `getPath`. The
    // text is converted to multi-byte before `text8` is taken from it.
    owner->FNode::getPath(buffer);
    buffer.toMultiByte();
    return buffer.text8();
}
