// The default metadata of new recordings: the Broadcast Wave description ("AudioBWFDescription")
// and the author ("MediaAuthor") every new record file is given. The live-recording layer sets them
// from the production data of the active project; both are empty (nothing written) until then.
// Every record file also carries its coding history (format and the program that wrote it), the
// local date and time its take started ("AudioRecordDate") and the time of its first sample
// ("AudioOriginTime", which the "bext" chunk stores as its time reference).
//
// Set on the main thread, read when a record file is made (the main thread and the recorder's
// control thread): guarded by a short lock of its own, never taken on the audio thread.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class AudioFile;
class String;

void setDefaultBwfDescription(const String& text);
void setDefaultBwfAuthor(const String& text);
String getDefaultBwfDescription();
String getDefaultBwfAuthor();
// The program named in the coding history of new record files (none until set).
void setRecordProgramName(const String& text);
// The coding-history line of a recording: "A=PCM,F=<rate>,W=<bits>", ",M=mono" or ",M=stereo"
// for one or two channels, ",T=<program>" when one is set, then a carriage return and line feed.
String makeRecordCodingHistory(int32 rate, int32 bits, int32 channels);
// Gives a new record file the defaults that are not empty and the coding history of its format
// (rate, sample size and channels already set).
void applyDefaultRecordMetadata(AudioFile& file);
// Stamps a record file with the local date and time of now, as its take starts.
void stampRecordStart(AudioFile& file);
// The local date and time of now as "AudioRecordDate" holds it (`CmTime` seconds).
int64 recordDateNow();
// Stamps a record file with that date and time (a take's start known from elsewhere).
void stampRecordDate(AudioFile& file, int64 date);
// The file's first sample lies at projectSeconds on the timeline (the project's time offset
// included): its origin time at the file's rate, wrapped into one day.
void setRecordOrigin(AudioFile& file, double projectSeconds);
