/*
 * Turns a category and a name into a GAction and sends it, either to run it (perform) or to ask
 * whether somebody would take it (canPerform). Menu messages enter through handleMessage and value
 * changes through notify, and both end in these two methods. A dispatch hook, when set, replaces
 * the sending in both; its last argument tells running from asking. The command stores default
 * keys but binds none of them itself.
 */
#include "sequencer/ui/commands/gcommand.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "sequencer/ui/localization/ftranslator.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/window/core/icommandwindows.h"

#include <cstring>

CMOBJECT_REGISTER(GCommand, CmObject, 0)

namespace {

bool equalsLiteral(const String& text, const char8* literal) {
    return std::strcmp(text.text8(), literal) == 0;
}

// The standard File and Edit commands that menus always offer.
bool isAlwaysOffered(const String& category, const String& name) {
    static const char8* const kFile[] = {"PageSetup",
                                         "Print",
                                         GCommand::kCloseName,
                                         GCommand::kNewName,
                                         GCommand::kOpenName,
                                         GCommand::kSaveName,
                                         GCommand::kSaveAsName,
                                         GCommand::kRevertName,
                                         GCommand::kPreferencesName,
                                         GCommand::kKeyCommandsName,
                                         GCommand::kQuitName};
    static const char8* const kEdit[] = {GCommand::kUndoName, GCommand::kRedoName, GCommand::kCutName,
                                         GCommand::kCopyName, GCommand::kPasteName};
    // The name counts only within its own category: "Edit" with "Save" is not a standard command.
    // Names missing from the two lists, such as "Delete" or "Save New Version", can be disabled
    // while kMayBeDisabled is set.
    if (equalsLiteral(category, GCommand::kFileCategory)) {
        for (const char8* entry : kFile)
            if (equalsLiteral(name, entry)) return true;
    } else if (equalsLiteral(category, GCommand::kEditCategory)) {
        for (const char8* entry : kEdit)
            if (equalsLiteral(name, entry)) return true;
    }
    return false;
}

} // namespace

GCommand::GCommand() : category(""), name(""), title(u""), group("") {}

GCommand::GCommand(const char8* categoryText, const char8* nameText, const char16* titleText,
                   const UKeyCode* key, const char8* groupText)
    : category(categoryText ? categoryText : ""), name(nameText ? nameText : ""),
      title(titleText ? titleText : u""), group(groupText ? groupText : "") {
    // The translator works on wide text, so a wide copy of the name is the lookup key. Without a
    // translation the name itself becomes the title: "Save As" stays "Save As". A command without
    // a name keeps an empty title.
    if (title.isEmpty() && !name.isEmpty()) {
        String wideName(name);
        wideName.toWideString();
        const char16* translated = FTranslator::instance()->translate(wideName.text16());
        title.assign(translated ? translated : wideName.text16());
    }
    if (key) addDefaultKey(*key);
}

GCommand::GCommand(const GCommand& other) : CmObject(other) {
    assign(other);
}

void GCommand::assign(const GCommand& other) {
    // Also reached when the object behind lastCommand() is itself performed, since perform then
    // assigns it to itself.
    if (&other == this) return;
    category.assign(other.category);
    name.assign(other.name);
    title.assign(other.title);
    group.assign(other.group);
    defaultKeys = other.defaultKeys;
    flags = other.flags;
}

UKeyCode GCommand::getKey(int32 index) const {
    // The range test comes before the cast to size_t, which would turn -1 into a huge index.
    if (index < 0 || index >= getKeyCount()) return UKeyCode();
    return defaultKeys[static_cast<size_t>(index)];
}

void GCommand::addDefaultKey(const UKeyCode& key) {
    // Duplicates are not looked for: a key added twice stands twice, and removeDefaultKey takes
    // away one of the two.
    if (key.toInt() != 0) defaultKeys.push_back(key);
}

bool GCommand::removeDefaultKey(const UKeyCode& key) {
    for (auto it = defaultKeys.begin(); it != defaultKeys.end(); ++it)
        if (UKeyCode::isEqual(*it, key)) {
            // erase invalidates the iterator, so the method has to return without another loop
            // step.
            defaultKeys.erase(it);
            return true;
        }
    return false;
}

GCommand& GCommand::lastCommand() {
    // Made on first use and never deleted, so the reference stays valid even while other static
    // objects are being destroyed. It is a copy and does not point to the performed command.
    static GCommand* last = new GCommand();
    return *last;
}

int32 GCommand::perform(int32 keyCode) {
    // The copy is made before the enabled test: a disabled command still counts as the last one.
    if (!equalsLiteral(category, kFileCategory) && !equalsLiteral(name, kKeyCommandsName))
        lastCommand().assign(*this);
    if (!isEnabled()) return -1;
    ICommandWindows* side = ICommandWindows::instance();
    // The window side hears of the command before it is dispatched, so it is told even when nobody
    // interprets the action afterwards.
    if (side) side->commandPerformed(category.text8(), name.text8(), title.text16());
    if (GCommandManager::DispatchHook hook = GCommandManager::getDispatchHook())
        return hook(*this, keyCode, true);
    auto* action = new GAction(category.text8(), name.text8());
    if (!title.isEmpty()) {
        action->setTitle(title.text16());
    } else {
        String wideName(name);
        wideName.toWideString();
        action->setTitle(wideName.text16());
    }
    // A key code of 0 means the command did not come from a key, as with notify, which passes 0.
    if (keyCode != 0) action->setKeyCommand(static_cast<uint32>(keyCode));
    // No action runs inside the idle step: it is posted to the manager for the next delivery.
    if (side && side->isIdling()) {
        if (FMessenger* messenger = FMessenger::instance()) {
            auto* message = new FMessage(GCommandManager::kPerformActionMessage);
            message->setObject(GAction::kActionAttribute, action, 1);
            messenger->postMessage(GCommandManager::instance(), message, false, 1);
            // Answers 1 at once, before anybody has interpreted the action, so the caller does not
            // learn the real outcome. Without a messenger the code falls through to the direct
            // send below.
            return 1;
        }
    }
    const int32 answer = GAction::send(action, true);
    action->release();
    return answer;
}

bool GCommand::canPerform(FMessage* message) {
    if (GCommandManager::DispatchHook hook = GCommandManager::getDispatchHook())
        return hook(*this, 0, false) > 0;
    auto* action = new GAction(category.text8(), name.text8());
    // A menu's refresh names its item, whose title or check mark the answer may set.
    if (CmObject* item = message ? message->getObject(UMenuItem::kItemAttribute) : nullptr)
        action->setObject(GAction::kMenuItemAttribute, item, false);
    // With false the action is only asked about, not run. Both 0 (nobody interprets it) and -1
    // (refused) come out as not possible.
    const bool possible = GAction::send(action, false) > 0;
    action->release();
    return possible;
}

bool GCommand::isStandardCommand() const {
    return isAlwaysOffered(category, name);
}

bool GCommand::canBeDisabled() {
    if ((flags & kMayBeDisabled) == 0) return false;
    return !isAlwaysOffered(category, name);
}

// A refused request to disable sets the bit instead of leaving it as it was. With flags 3,
// disabling gives 2 and enabling gives 3 again; for "File" with "Save", disabling still ends with
// the bit set.
void GCommand::setEnabled(bool enable) {
    if (!enable && canBeDisabled())
        flags &= ~kEnabled;
    else
        flags |= kEnabled;
}

// The category plays no part, so two commands of the same name in different categories compare as
// equal. The result is reduced to -1, 0 or 1.
int32 GCommand::compare(const CmObject* other) const {
    if (!other || !other->isTypeOf("GCommand")) return CmObject::compare(other);
    const int32 order = name.compare(static_cast<const GCommand*>(other)->name);
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

void GCommand::notify(CmObject* sender, int32) {
    UValue* value = UValue::cast(sender);
    // A button's value that goes to 1 and back to 0 performs the command once, on the way up.
    if (value && value->getValue() != 0) perform(0);
}

int32 GCommand::handleMessage(FMessage* message) {
    if (!message) return 0;
    if (message->isMessage(UMenuItem::kSelectMessage)) {
        perform(static_cast<int32>(message->getInt("Key")));
        // The menu message counts as handled whatever perform answered, even for a disabled
        // command.
        return 1;
    }
    // -1 says that the command cannot be performed now, while the 0 below says that the message is
    // not one it knows.
    if (message->isMessage(UMenuItem::kCanSelectMessage)) return canPerform(message) ? 1 : -1;
    return 0;
}
