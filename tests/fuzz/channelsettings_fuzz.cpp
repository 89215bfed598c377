// A mixer channel's settings read from stored data: an attribute tree (projects, mixer settings
// files and track duplicates hold them so) restored onto an audio channel in one of the four
// restore modes, with or without the partial-duplicate context; or a track's legacy channel setup
// stream (type code and channel count) given to an audio channel's setup. The first byte
// chooses: bits 0-1 the mode, bit 2 the partial context, bit 3 the legacy setup stream.
//
// Properties: the restore reports true whatever the tree holds; every value stays within its
// range; what the channel then writes restores onto a second channel (mode 1) and is written
// again with the same numbers. A setup stream never sizes the playback cache beyond what it
// holds, whatever count the stream names.
#include "sequencer/audio/graph/disk/pluxstreamcache.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/mixer/engine/channels/pluxaudiochannel.h"
#include "sequencer/mixer/engine/levels/pluxvolumevalue.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/win/plat/eventloop.h"
#include "tests/fuzz/archivedobjects.h"
#include "tests/fuzz/fuzzsupport.h"

#include <cmath>

namespace {

void checkValues(PLUXChannel& channel) {
    for (UIntValue* value : {channel.getVuSelectValue(), channel.getMonitorModeValue()}) {
        if (value->getValue() < value->getMin() || value->getValue() > value->getMax())
            fuzz::fail("a restored value left its range");
    }
    if (channel.getMonitorModeValue()->getValue() == 2) fuzz::fail("the retired monitor mode was restored");
    if (!std::isfinite(channel.getVolumeValue()->getGain()))
        fuzz::fail("a restored fader's gain is not finite");
    String text;
    channel.getVolumeValue()->toString(text);
}

// A legacy setup stream on a channel with values only: the channel sizes its cache from what the
// stream says only within the cache's limit.
void setupStream(const uint8_t* data, size_t size) {
    auto* stream = new FMemoryStream;
    fuzz::fill(*stream, data, size);
    auto* channel = new PLUXAudioChannel;
    channel->setupFromTrackData(stream, nullptr);
    if (FMessenger* messenger = FMessenger::instance()) messenger->dispatchMessages();
    PluxStreamCache* cache = channel->getPlaybackStream();
    const int32 channels = cache ? cache->getChannelCount() : 0;
    if (channels < 0 || channels > PluxStreamCache::kMaxChannels)
        fuzz::fail("a setup stream sized the cache beyond it");
    if (FMessenger* messenger = FMessenger::instance()) messenger->cancelMessages(channel);
    channel->release();
    stream->release();
}

void sameNumbers(FAttributes& a, FAttributes& b) {
    for (const char8* key : {"Type", "InputPhase", "VUSelect", "VURange", "Listen Mode", "LinkedPanner"})
        if (a.getIntValue(key) != b.getIntValue(key))
            fuzz::fail("a written set did not restore the same numbers");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Values are main-thread objects: the seam knows this thread as the main one, headless.
    static const bool opened = (plat::open(nullptr), true);
    (void)opened;
    if (size == 0) return 0;
    if (data[0] & 8) {
        setupStream(data + 1, size - 1);
        return 0;
    }
    const int32 mode = data[0] & 3;
    PLUXChannel::setRestoreContext((data[0] & 4) ? PLUXChannel::kRestoreContextPartial : 0);
    FMemoryStream input;
    fuzz::fill(input, data + 1, size - 1);
    FAttributes* tree = fuzz::readAttributeTree(input);

    auto* channel = new PLUXAudioChannel;
    if (!channel->restoreSettings(*tree, mode, 0)) fuzz::fail("a restore reported failure");
    PLUXChannel::setRestoreContext(0);
    checkValues(*channel);

    auto* written = new FAttributes;
    if (!channel->storeAttributes(*written)) fuzz::fail("a restored channel could not be stored");
    auto* again = new PLUXAudioChannel;
    again->restoreSettings(*written, PLUXChannel::kRestoreExisting, 0);
    checkValues(*again);
    auto* rewritten = new FAttributes;
    again->storeAttributes(*rewritten);
    sameNumbers(*written, *rewritten);

    rewritten->release();
    written->release();
    again->release();
    channel->release();
    tree->release();
    // Deferred changes reach (and leave) the update handler as in the program's idle step.
    UController controller;
    controller.idle();
    return 0;
}
