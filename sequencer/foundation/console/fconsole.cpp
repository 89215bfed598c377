#include "sequencer/foundation/console/fconsole.h"

#include "sequencer/base/strings/codepage.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/containers/cmstring.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/messages/fmessenger.h"

#include <string>

namespace {
constexpr const char8* kTextAttribute = "CmString";
} // namespace

FConsole::FConsole() : output(this) {}

FConsole::FConsole(const FConsole& other)
    : CmObject(other), foreground(other.foreground), background(other.background), output(this) {}

FConsole::~FConsole() {
    if (FMessenger* messenger = FMessenger::instance()) messenger->cancelMessages(this);
}

tresult FConsole::queryInterface(const TUID& iid, void** obj) {
    if (iid == IConsoleOutput::iid) {
        addRef();
        *obj = static_cast<IConsoleOutput*>(&output);
        return kResultOk;
    }
    return CmObject::queryInterface(iid, obj);
}

int32 FConsole::newLine() {
    return write(u"\n");
}

int32 FConsole::readLine(String& out) {
    out.assign(u"");
    for (;;) {
        char16 c = readChar();
        if (c == 0) break;
        bool afterReturn = dropLineFeed;
        dropLineFeed = false;
        if (c == '\n' && afterReturn) continue;
        if (c == '\r') {
            // The LF of a CR LF pair goes with its line. It is not waited for, since a terminal
            // may send CR alone; one that comes later is dropped by the next read.
            dropLineFeed = takeLineFeedAfterReturn() < 0;
            break;
        }
        if (c == '\n') break;
        out.append(c);
    }
    return out.length();
}

int32 FConsole::takeLineFeedAfterReturn() {
    return -1;
}

bool FConsole::isInteractive() {
    return false;
}

void FConsole::getSize(UPoint&) {}

void FConsole::clearScreen() {}

void FConsole::clearLine(int32) {}

void FConsole::setForeground(int32 code) {
    foreground = code;
}

void FConsole::setBackground(int32 code) {
    background = code;
}

void FConsole::swapColours() {
    int32 previous = foreground;
    foreground = background;
    background = previous;
}

void FConsole::getCursorPosition(UPoint&) {}

void FConsole::setCursorPosition(const UPoint&) {}

void FConsole::showCursor(bool) {}

bool FConsole::isCursorVisible() {
    return true;
}

void FConsole::setCursorShape(int32) {}

int32 FConsole::print(const char16* format, ...) {
    if (!format) return 0;
    String text;
    va_list args;
    va_start(args, format);
    text.vprintf(format, args);
    va_end(args);
    return write(text.text16());
}

void FConsole::writeDeferred(const char16* text) {
    if (!text || !*text) return;
    FMessenger* messenger = FMessenger::instance();
    if (!messenger) {
        write(text);
        return;
    }
    auto* message = new FMessage(kDeferWrite);
    message->setObject(kTextAttribute, new CmString(text), 1);
    messenger->postMessage(this, message);
}

int32 FConsole::handleMessage(FMessage* message) {
    if (!message || !message->isMessage(kDeferWrite)) return 0;
    CmObject* object = message->getObject(kTextAttribute);
    if (!object || !object->isTypeOf("CmString")) return -1;
    write(static_cast<CmString*>(object)->getString().text16());
    return 1;
}

void FConsole::ConsoleOutput::writeText(const char8* text) {
    if (!text || !*text) return;
    std::u16string wide;
    if (utf8ToUtf16(text, wide)) {
        owner->writeDeferred(wide.c_str());
        return;
    }
    // Not UTF-8: taken as text of the program's code page.
    String converted(text);
    owner->writeDeferred(converted.text16());
}
