/*
 * Hands a speaker's short and long names to the shared suffix builder, or a null pointer when
 * there is no speaker.
 */
#include "sequencer/audio/files/audiofilesuffix.h"

#include "sequencer/audio/streams/aspeakerproperty.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/model/audio/maudiofilenames.h"

bool buildChannelSuffix(String& out, const ASpeakerProperty* speaker, int32 channel, int32 pattern) {
    if (!speaker) return AudioFileNames::buildChannelSuffix(out, nullptr, channel, pattern);
    String shortName;
    String longName;
    speaker->getShortName(shortName);
    speaker->getName(longName);
    // The pointers lead into the two local strings, which must outlive the call below.
    const AudioFileNames::SpeakerNames names = {shortName.text16(), longName.text16()};
    return AudioFileNames::buildChannelSuffix(out, &names, channel, pattern);
}
