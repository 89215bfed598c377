// A test hook of the native file system: while it is armed for a folder, every write of a file
// stream to a file inside that folder waits until the hook is released, as a stalled disk would.
// It is off unless a test arms it; when off, a write pays one atomic load.
//
// Any thread may arm, release and ask; writers wait on a condition variable (file streams are
// never used on the audio thread).
#pragma once

#include "sequencer/base/objects/ftypes.h"

class FPath;
class String;

// Stalls writes to files inside folder until releaseWriteStall.
void armWriteStall(const FPath& folder);
// Lets every waiting and later write go on.
void releaseWriteStall();
bool isWriteStallArmed();
// Writes that waited since the process began (a test sees the stall took hold).
int32 countStalledWrites();
// The file stream's check before it writes to path: waits while the stall holds its folder.
void waitWhileWriteStalled(const FPath* path);
