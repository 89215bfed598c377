// Pool clips over the model tests' stand-in clip audio (`FakeClipAudio`): a clip over one file,
// kept in the test's list of clips, which the test releases. For test programs that link the
// model's audio test helpers. Main thread.
#pragma once

#include "sequencer/model/audio/paudioclip.h"
#include "tests/model/audio/audiomodeltesting.h"

#include <vector>

// A clip over the file at path (the program's form), frames long at rate; held keeps it.
inline PAudioClip* newPoolFakeClip(const char16* path, std::vector<PAudioClip*>& held, int64 frames = 44100,
                                   float rate = 44100.0f) {
    auto* audio = new FakeClipAudio(frames, rate, path);
    auto* clip = new PAudioClip(static_cast<PClipAudio*>(audio));
    audio->release();
    held.push_back(clip);
    return clip;
}
