// A record-folder prompt for tests: answers as told and counts the questions. Installing it
// (`setRecordFolderPrompt`) is left to the test.
#pragma once

#include "sequencer/audio/device/irecordfolderprompt.h"
#include "sequencer/base/objects/ftypes.h"

class AnsweringPrompt : public IRecordFolderPrompt {
public:
    bool confirmRecordFolder(const FNPath&, const FNPath&) override {
        ++asked;
        return answer;
    }
    bool answer = false;
    int32 asked = 0;
};
