// `RecordingEventHandler`: a skin event handler that writes "<name> execute", "<name> stop now",
// "<name> stop later" into a journal the test owns, and "<name> released" when the last
// reference goes. Header only; main (test) thread only.
#pragma once

#include "sequencer/ui/script/uieventcollection.h"

#include <string>
#include <utility>
#include <vector>

class RecordingEventHandler : public UIEventHandler {
public:
    RecordingEventHandler(std::string name, std::vector<std::string>& journal)
        : name(std::move(name)), journal(journal) {}
    ~RecordingEventHandler() override { journal.push_back(name + " released"); }

    void execute() override { journal.push_back(name + " execute"); }
    void stop(bool immediately) override {
        journal.push_back(name + (immediately ? " stop now" : " stop later"));
    }

private:
    std::string name;
    std::vector<std::string>& journal;
};
