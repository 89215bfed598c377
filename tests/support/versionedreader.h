// `VersionedReader`: a binary archive over a stream that reports a chosen class version, so a
// test or harness can read an object's own form as a program of that version wrote it.
#pragma once

#include "sequencer/foundation/archives/cmbinaryarchive.h"

class VersionedReader : public CmBinaryArchive {
public:
    VersionedReader(FStream* stream, int32 version) : CmBinaryArchive(stream, false), version(version) {}
    int32 getVersion() override { return version; }

private:
    int32 version;
};
