// `RecordingEventAction`: a view event action that writes "<name> run" and "<name> stop" into a
// journal the test owns, and "<name> gone" when the last reference goes. Header only; main (test)
// thread only.
#pragma once

#include "sequencer/ui/script/uieventhandler.h"

#include <string>
#include <vector>

class RecordingEventAction : public UIEventAction {
public:
    RecordingEventAction(std::string name, std::vector<std::string>& journal)
        : name(std::move(name)), journal(journal) {}
    ~RecordingEventAction() override { journal.push_back(name + " gone"); }

    void run() override { journal.push_back(name + " run"); }
    void stop() override { journal.push_back(name + " stop"); }

private:
    std::string name;
    std::vector<std::string>& journal;
};
