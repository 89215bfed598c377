// A dependent that records each change message it hears, in order. Register it with
// FObject::addDependent (or a value's dependents) and read `messages`. Thread of the changes.
#pragma once

#include "sequencer/base/objects/fobject.h"

#include <algorithm>
#include <vector>

class ChangeRecorder : public FObject {
public:
    void update(FUnknown*, int32 message) override { messages.push_back(message); }
    // How often the message was heard.
    int32 count(int32 message) const {
        return static_cast<int32>(std::count(messages.begin(), messages.end(), message));
    }

    std::vector<int32> messages;
};
