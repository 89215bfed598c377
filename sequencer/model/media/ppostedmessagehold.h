// `PostedMessageHold`: holds back the delivery of posted messages (`FMessenger::setSuspended`)
// while the pool walks its media, and puts the state found back on every way out of the scope.
// Main thread only.
#pragma once

#include "sequencer/foundation/messages/fmessenger.h"

class PostedMessageHold {
public:
    PostedMessageHold() : messenger(FMessenger::instance()) {
        if (messenger) previous = messenger->setSuspended(true);
    }
    ~PostedMessageHold() {
        if (messenger) messenger->setSuspended(previous);
    }
    PostedMessageHold(const PostedMessageHold&) = delete;
    PostedMessageHold& operator=(const PostedMessageHold&) = delete;

private:
    FMessenger* messenger;
    bool previous = false;
};
