#include "sequencer/win/plugview/ukeyselector.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/codepage.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/strings/textfunctions.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/window/controller/ucontroller.h"

#include <cstring>

CMOBJECT_REGISTER(UKeySelector, CmObject, 0)

namespace {

constexpr uint8 kFirstKeypadKey = 24;
constexpr uint8 kLastKeypadKey = 39;

bool isPrintable(char16 c) {
    return c >= 0x20 && c != 0x7F && !(c >= 0x80 && c < 0xA0) && c != 0xFFFF && c != 0xFFFE;
}

int64 now() {
    return static_cast<int64>(UController::getTickCount());
}

int64 elapsedSince(int64 tick) {
    // The tick wraps after 49.7 days; the difference in 32 bits stays right across the wrap.
    return static_cast<int64>(static_cast<uint32>(static_cast<uint32>(now()) - static_cast<uint32>(tick)));
}

} // namespace

UKeySelector::UKeySelector(IKeySelectorClient* client) : client(client) {
    prefix.reserve(128);
}

UKeySelector::~UKeySelector() {
    if (isTyping()) {
        if (UController* controller = UController::instance()) controller->removeIdleListener(this);
    }
}

void UKeySelector::endSequence() {
    if (isTyping()) {
        if (UController* controller = UController::instance()) controller->removeIdleListener(this);
    }
    prefix.clear();
    lastKeyTime = -1;
}

bool UKeySelector::matches(String& text) const {
    String lowered(text);
    lowered.toLower();
    const char8* narrow = lowered.text8();
    if (!narrow) return false;
    const size_t length = std::strlen(narrow);
    if (length <= prefix.size()) return false;
    if (narrow[prefix.size()] != typed) return false;
    return prefix.empty() || std::memcmp(narrow, prefix.data(), prefix.size()) == 0;
}

bool UKeySelector::onKey(const UKeyCode& key) {
    if (key.virtualKey >= kFirstKeypadKey && key.virtualKey <= kLastKeypadKey) return false;
    // A sequence is over a second after its last key even when no idle step came in between
    // (a modal loop that held the idle steps back).
    if (isTyping() && elapsedSince(lastKeyTime) > kSequenceTimeout) endSequence();
    const char16 character = key.character;
    if (key.modifiers != 0 || !client || !isPrintable(character) || (character == ' ' && prefix.empty())) {
        endSequence();
        return false;
    }
    // A character the program's code page cannot hold matches no item text.
    const int32 narrow = unicodeToWindows1252(toLower(character));

    int32 index = -1;
    void* context = nullptr;
    String text;
    bool found = false;
    int32 current = -1;
    void* currentContext = nullptr;
    if (client->getCurrent(index, context, text)) {
        typed = static_cast<char8>(narrow);
        current = index;
        currentContext = context;
        bool searching = narrow >= 0;
        if (searching && prefix.empty()) {
            // A new prefix starts after the current item; a list with only that item has none.
            searching = client->getNext(index, context, text) && index != current;
        }
        const int32 first = index;
        while (searching) {
            if (matches(text)) {
                found = true;
                break;
            }
            searching = client->getNext(index, context, text) && index != first;
        }
    }
    if (found) {
        if (!isTyping()) {
            if (UController* controller = UController::instance()) controller->addIdleListener(this);
        }
        lastKeyTime = now();
        prefix.push_back(typed);
        client->select(index == current ? -1 : index, context);
    } else {
        client->select(-1, currentContext);
    }
    return true;
}

int32 UKeySelector::handleMessage(FMessage* message) {
    if (!message || !message->isMessage(UController::kIdleMessage)) return CmObject::handleMessage(message);
    if (isTyping() && elapsedSince(lastKeyTime) <= kSequenceTimeout) return 1;
    if (UController* controller = UController::instance()) controller->removeIdleListener(this);
    prefix.clear();
    lastKeyTime = -1;
    return 1;
}
