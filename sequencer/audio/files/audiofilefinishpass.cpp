#include "sequencer/audio/files/audiofilefinishpass.h"

#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/streams/ffilestream.h"

#include <new>

namespace {

// The innermost pass open on each thread.
thread_local AudioFileFinishPass* openPass = nullptr;

} // namespace

AudioFileFinishPass::AudioFileFinishPass() : outer(openPass) {
    openPass = this;
}

AudioFileFinishPass::~AudioFileFinishPass() {
    end();
}

AudioFileFinishPass* AudioFileFinishPass::current() {
    return openPass;
}

void AudioFileFinishPass::keep(FFileStream* file) {
    if (!file) return;
    if (static_cast<int32>(files.size()) >= kMaxKeptFiles && !syncKept()) failed = true;
    try {
        files.push_back(file);
    } catch (const std::bad_alloc&) {
        // Without room to keep it the file is waited for at once, as outside a pass.
        if (!file->syncToDisk(true)) failed = true;
        FNFileSystem::instance()->closeStream(file);
    }
}

bool AudioFileFinishPass::end() {
    if (ended) return !failed;
    ended = true;
    // Passes end innermost first; one ended out of turn leaves the others in place.
    if (openPass == this) openPass = outer;
    if (outer && !outer->ended) {
        for (FFileStream* file : files) outer->keep(file);
        files.clear();
        return !failed;
    }
    if (!syncKept()) failed = true;
    return !failed;
}

bool AudioFileFinishPass::syncKept() {
    bool ok = true;
    for (FFileStream* file : files) {
        // The data and the size reach the disk: what a crash must find of a finished file.
        ok = file->syncToDisk(true) && ok;
        FNFileSystem::instance()->closeStream(file);
    }
    files.clear();
    return ok;
}
