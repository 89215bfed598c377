// `largeAudioFilesEnabled`: the process-wide switch that lets audio files grow past 4 GiB
// (RF64 and Wave64 sizes instead of 32-bit ones). The device layer turns it on when its
// preference allows files above 4 GB and the record folder's volume is not FAT32; it calls the
// same switch `allowRF64Recording`. Off until then. The file handlers read it when they compute
// how many frames a file may hold and when a record file grows past 4 GiB.
//
// One atomic flag: any thread may read or set it.
#pragma once

#include "sequencer/base/objects/ftypes.h"

// True when audio files may grow past 4 GiB.
bool largeAudioFilesEnabled();
void setLargeAudioFilesEnabled(bool enabled);

// The RIFF size above which a new Wave file switches to RF64 (and beyond which a Wave file that
// may not switch does not grow): 0xFFFFFFFF. A test lowers it to exercise the switch and the
// file limit with small files; 0 restores it. Any thread.
int64 waveSwitchPoint();
void setWaveSwitchPointForTesting(int64 bytes);
