// `IRecordNameProvider`: names the next record file of a track. The live-recording layer
// registers one with the audio device (`PluxDeck::setRecordNameProvider`); the record-path service
// asks it for every new record file.
//
// Called on the main thread and on the recorder's control thread (which prepares the next files
// after a stop); never on the audio thread.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class IRecordNameProvider {
public:
    // The units of the buffer getRecordFileName fills, its terminator included.
    static constexpr int32 kNameUnits = 1024;

    virtual ~IRecordNameProvider() = default;
    // Writes the file name (without folder and extension) for trackName and takeNumber into out,
    // a buffer of kNameUnits units, and answers 0; answers 1, leaving out untouched, when the
    // provider has no name of its own (the caller then names the file itself).
    virtual int32 getRecordFileName(const char16* trackName, int64 takeNumber, char16* out) = 0;
};
