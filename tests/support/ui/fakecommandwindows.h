// `FakeCommandWindows`: the window side of the command manager's dispatch for headless tests. It
// installs itself while it lives (putting the side installed before back afterwards) and answers
// the windows, the application, its kind and the idle state a test sets, and keeps the commands
// the command observer was told of. `FakeCommandWindow`: a window (or application or target) that
// writes its name into a journal the test owns whenever it is asked and gives the answer set.
// Header only; main (test) thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/window/core/icommandwindows.h"

#include <string>
#include <utility>
#include <vector>

class FakeCommandWindow : public CmObject {
public:
    FakeCommandWindow(std::string name, std::vector<std::string>& journal, int32 answer = 0)
        : name(std::move(name)), journal(journal), answer(answer) {}

    int32 handleMessage(FMessage* message) override {
        if (!message) return 0;
        journal.push_back(name);
        lastMessage = message->getID();
        return answer;
    }

    std::string name;
    std::vector<std::string>& journal;
    int32 answer;
    std::string lastMessage;
};

class FakeCommandWindows : public ICommandWindows {
public:
    FakeCommandWindows() : previous(ICommandWindows::install(this)) {}
    ~FakeCommandWindows() { ICommandWindows::install(previous); }
    FakeCommandWindows(const FakeCommandWindows&) = delete;
    FakeCommandWindows& operator=(const FakeCommandWindows&) = delete;

    CmObject* findModalWindow() override { return modal; }
    CmObject* findWindowOfType(int32 type) override {
        switch (type) {
        case 0:
            return document;
        case 1:
            return floating;
        case 3:
            return popup;
        case 7:
            return child;
        default:
            return nullptr;
        }
    }
    CmObject* getActiveWindow() override { return active; }
    CmObject* getApplication() override { return application; }
    int32 getApplicationKind() override { return kind; }
    bool isIdling() override { return idling; }
    void commandPerformed(const char8* category, const char8* name, const char16* title) override {
        String text(title);
        text.toMultiByte();
        performed.push_back(std::string(category) + "/" + name + " " + text.text8());
    }

    CmObject* modal = nullptr;
    CmObject* popup = nullptr;
    CmObject* floating = nullptr;
    CmObject* child = nullptr;
    CmObject* document = nullptr;
    CmObject* active = nullptr;
    CmObject* application = nullptr;
    int32 kind = 1;
    bool idling = false;
    // "category/name title" for each command the observer was told of.
    std::vector<std::string> performed;

private:
    ICommandWindows* previous;
};
