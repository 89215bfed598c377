// `TRecorderPreload`: the active disk recorder's preload time, as the cycle folding asks it.
//
// The recorder lives in the audio layer, above this one. It installs a reader here when a
// recorder becomes active and removes it (null) before the recorder goes; until then, and in
// programs and tests without a recorder, the answer is "no recorder". Any thread may ask; the
// reader must answer without locking or allocating.
#pragma once

class TRecorderPreload {
public:
    // Stores the preload in seconds and answers true, or answers false when no recorder is
    // active.
    using Reader = bool (*)(double& seconds);

    static void setReader(Reader reader);
    // False, seconds untouched, while no reader is installed or the reader finds no recorder.
    static bool getPreloadTime(double& seconds);
};
