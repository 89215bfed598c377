// The multitrack audio device's calls into the recorder and into the audio channels' record side,
// in one place. The deck owns the
// recorder; every call answers as without a recorder while none exists.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class IRecordChannel;
class IRecorderHost;

namespace deckrecorder {

// Creates the process's recorder with the deck's host part; `destroy` releases it.
void create(IRecorderHost* host);
void destroy();
bool exists();
void setPreloadSeconds(double seconds);
// False without a recorder.
bool getPreloadSeconds(double& seconds);
// Repairs the take files a previous run left unfinished (the take journal).
void repairInterruptedTakes();
void startStreaming();
void stopStreaming();
bool isAnyChannelRecording();
// Ends every running take at the transport time (the recorder's stop entry).
void stopRecordings(double transportTime);
// The transport time up to which every recording channel has captured its input (the earliest
// of their ends); false when no channel tells it.
bool getCapturedEndTime(double& time);
// Aborts recording with the text shown to the user.
void abortRecording(const char16* text);
// The counted processing lock.
void lockProcessing();
void unlockProcessing();
// The recorder's own lock.
void lockRecorder();
void unlockRecorder();
float getDiskLoad();
bool isDiskOverloaded();

} // namespace deckrecorder

// The mixer's audio channels as record channels (the engine's mixer side), by index.
namespace deckchannels {

int32 count();
// Null when the index has no record channel.
IRecordChannel* at(int32 index);
bool isRecordEnabled(int32 index);
// Records without a pending stop, or has a start pending.
bool isRecordingOrStarting(int32 index);
// Closes the prepared record file (forced: also while it records).
void releaseRecordFile(int32 index, bool forced);
// A channel with a prepared record file releases it and prepares a new one.
void renewRecordFile(int32 index);
// Clears the record enable and hands the channel to the recorder's record-enable handling.
void clearRecordEnable(int32 index);

} // namespace deckchannels
