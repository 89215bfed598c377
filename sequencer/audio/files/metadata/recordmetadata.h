// The default metadata of new recordings: the Broadcast Wave description ("AudioBWFDescription")
// and the author ("MediaAuthor") every new record file is given. The live-recording layer sets them
// from the production data of the active project; both are empty (nothing written) until then.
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
// Gives a new record file the defaults that are not empty.
void applyDefaultRecordMetadata(AudioFile& file);
