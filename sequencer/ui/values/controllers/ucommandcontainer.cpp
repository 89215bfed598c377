/*
 * Keeps a list of bindings that tie a command's category and name to a value, and answers
 * questions in both directions by walking that list from the front, so the earliest match wins. A
 * binding works out its own category and name when it is made, and holds a reference on its value
 * until it is destroyed. Stepping goes from command to value and ends in an edit on the value's
 * plug. Tooltips go from value to command and then ask the command manager for the key.
 */
#include "sequencer/ui/values/controllers/ucommandcontainer.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/ui/commands/gcommand.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "sequencer/ui/values/controllers/owningarray.h"
#include "sequencer/ui/values/uvalue.h"

#include <cstring>

CMOBJECT_REGISTER(UCommandContainer, CmObject, 0)

namespace {

// A null text matches nothing, not even an empty category or name. A binding made with a null name
// stores "" and is therefore found with "" but not with null.
bool sameCommandText(const String& text, const char8* other) {
    return other && strcmp(text.text8(), other) == 0;
}

} // namespace

//------------------------------------------------------------------------------------------------
// UCommandBinding

UCommandBinding::UCommandBinding(UValue* target, const char8* category, const char8* name, int32 flags)
    : target(target), flags(flags) {
    // The controller is read once, here. A controller given to the value later changes neither the
    // stored texts nor the flag.
    CmObject* controller = target ? target->getController() : nullptr;
    if (controller && controller->isTypeOf("GCommand", true)) {
        auto* command = static_cast<GCommand*>(controller);
        this->category = command->getCategory();
        this->name = command->getName();
        // Or-ed in so that the caller's own flag bits survive: flags 4 becomes 5.
        this->flags |= kValueOfCommand;
    } else {
        this->category = category ? category : "";
        this->name = name ? name : "";
    }
    // Pairs with the release in the destructor; findBinding hands out this pointer without adding
    // a reference.
    if (target) target->addRef();
}

UCommandBinding::UCommandBinding(const UCommandBinding& other)
    : CmObject(other), category(other.category), name(other.name), target(other.target), flags(other.flags) {
    // The copy points at the same value as the original, so it needs a reference of its own for
    // its own destructor to drop.
    if (target) target->addRef();
}

UCommandBinding::~UCommandBinding() {
    if (target) target->release();
    target = nullptr;
}

//------------------------------------------------------------------------------------------------
// UCommandContainer

UCommandContainer::UCommandContainer() : bindings(newOwningArray()) {}

UCommandContainer::UCommandContainer(const UCommandContainer& other)
    : CmObject(other), ICommandContainer(), bindings(newOwningArray()) {
    // The array owns its entries and copies them by cloning, which runs the copy constructor of
    // UCommandBinding for the entries.
    bindings->copyFrom(*other.bindings);
}

UCommandContainer::~UCommandContainer() {
    bindings->release();
    bindings = nullptr;
}

UValue* UCommandContainer::addBinding(UValue* value, const char8* category, const char8* name, int32 flags) {
    if (!value) return nullptr;
    auto* binding = new UCommandBinding(value, category, name, flags);
    if (!bindings->add(binding)) {
        // The binding never got into the array, so it is dropped here, and its destructor gives
        // back the reference it took on the value.
        binding->release();
        return nullptr;
    }
    return value;
}

UValue* UCommandContainer::findBinding(const char8* category, const char8* name, int32* flags) {
    const int32 n = bindings->count();
    for (int32 i = 0; i < n; ++i) {
        auto* binding = static_cast<UCommandBinding*>(bindings->at(i));
        if (sameCommandText(binding->category, category) && sameCommandText(binding->name, name)) {
            if (flags) *flags = binding->flags;
            return binding->target;
        }
    }
    if (flags) *flags = 0;
    return nullptr;
}

bool UCommandContainer::findCommandOf(UValue* value, String& category, String& name) {
    if (!value) return false;
    const int32 n = bindings->count();
    for (int32 i = 0; i < n; ++i) {
        auto* binding = static_cast<UCommandBinding*>(bindings->at(i));
        // Compares addresses, so another value with equal contents does not match.
        if (binding->target != value) continue;
        category = binding->category;
        name = binding->name;
        return true;
    }
    return false;
}

int32 UCommandContainer::stepValue(const char8* category, const char8* name) {
    int32 flags = 0;
    UValue* value = findBinding(category, name, &flags);
    // A value that belongs to a command is left alone here; the flag is set by the binding's
    // constructor or by the caller.
    if (!value || (flags & UCommandBinding::kValueOfCommand)) return 0;
    // In 64 bits: a value at the top of the int32 range steps round instead of overflowing.
    int64 next = int64(value->getValue()) + 1;
    // With a range of 0 to 3, a value of 2 steps to 3, and 3 gives 4, which is above the maximum
    // and becomes 0.
    if (next > value->getMax()) next = value->getMin();
    value->getPlug()->setValueEdited(int32(next));
    return 1;
}

bool UCommandContainer::getTooltip(UValue* value, const ConstString& tooltip, String& out) {
    String category, name;
    if (!findCommandOf(value, category, name)) return false;
    GCommandManager* manager = GCommandManager::instance();
    // Both checks come before the first write to out, so a false answer leaves the caller's text
    // as it was.
    if (!manager || !manager->findCommand(category.text8(), name.text8())) return false;
    String keys;
    const bool hasKeys = manager->getKeyText(category.text8(), name.text8(), keys);
    // A tooltip "Mute" whose key text is "M" becomes "Mute    M"; without a key it becomes "Mute
    // !".
    out.assign(tooltip);
    out.append("    ");
    if (hasKeys)
        out.append(keys);
    else
        out.append("!");
    return true;
}

int32 UCommandContainer::countBindings() const {
    return bindings->count();
}
