// `AudioFileFinishPass`: one pass over many audio files that are finished at once (the recorder
// ending every take of a stop, or splitting them). While a pass is open on a thread, a data
// stream that this thread closes after writing finishes the file's header without waiting for
// the disk: the file's writing is started, and the file stays open in the pass. The pass's end
// then waits for each file's data and size to reach the disk (fdatasync) and closes it. The
// waits overlap on the disk, and a file system with a journal commits once for all the files
// instead of once per file (a full fsync of each, one after the other, commits each time).
//
// Whoever forgets a file once it is finished ends the pass first (the take journal's batch holds
// one and ends it before the journal is written). At most kMaxKeptFiles files are kept open at
// once: the pass waits for those it holds before it keeps more. Passes nest on a thread: an
// inner one hands its files to the one around it. A pass belongs to the thread that opened it.
#pragma once

#include "sequencer/base/objects/ftypes.h"

#include <vector>

class FFileStream;

class AudioFileFinishPass {
public:
    // Files kept open at once, at most.
    static constexpr int32 kMaxKeptFiles = 256;

    // Opens a pass on the calling thread.
    AudioFileFinishPass();
    // end.
    ~AudioFileFinishPass();
    AudioFileFinishPass(const AudioFileFinishPass&) = delete;
    AudioFileFinishPass& operator=(const AudioFileFinishPass&) = delete;

    // The innermost pass open on the calling thread, or null.
    static AudioFileFinishPass* current();

    // Takes over a written file whose header was finished (and its reference): the end waits
    // for it and closes it.
    void keep(FFileStream* file);
    // Leaves the thread's passes; an inner pass hands its files to the one around it, the
    // outermost waits for every file it keeps to reach the disk and closes it. False when one
    // did not reach the disk (its stream keeps the error). A second end does nothing.
    bool end();
    // Files kept, not yet waited for.
    int32 countKept() const { return static_cast<int32>(files.size()); }

private:
    // Waits for every file kept and closes them; false when one did not reach the disk.
    bool syncKept();

    AudioFileFinishPass* outer;
    std::vector<FFileStream*> files;
    bool ended = false;
    bool failed = false;
};
