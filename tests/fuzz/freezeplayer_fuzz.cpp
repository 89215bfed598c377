// The freeze player's stored forms read from outside: the binary archive form
// (`PluxOpFreezePlayer::load`: the bus record, then an object that must be an audio stream) and
// the attribute form (`PluxOpFreezePlayer::restoreAttributes` from an attribute tree in its binary
// form: the bus description, then the object "Stream"). The first input byte chooses: bit 0 the
// attribute form.
//
// Properties: whatever came in, the freeze file is null or an audio stream; a restore that
// answers true has a file; the file stored again comes back as the same object. Nothing here
// opens the file: the harness never reads paths the input names.
#include "sequencer/audio/graph/disk/pluxopfreezeplayer.h"
#include "sequencer/audio/streams/audiostream.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "tests/fuzz/archivedobjects.h"
#include "tests/fuzz/fuzzsupport.h"

namespace {

void check(PluxOpFreezePlayer& player, bool answered) {
    AudioStream* file = player.getFreezeFile();
    if (file && !file->isTypeOf("AudioStream")) fuzz::fail("a freeze file that is no audio stream");
    if (answered && !file) fuzz::fail("a restore without a freeze file answered true");
    player.getFreezeFilePath();
    auto* stored = new FAttributes;
    player.storeAttributes(*stored);
    auto* again = new PluxOpFreezePlayer;
    const bool restored = again->restoreAttributes(*stored);
    if (file && (!restored || again->getFreezeFile() != file))
        fuzz::fail("the stored freeze file did not come back");
    again->release();
    stored->release();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    FMemoryStream input;
    fuzz::fill(input, data + 1, size - 1);
    auto* player = new PluxOpFreezePlayer;
    bool answered = false;
    if (data[0] & 1) {
        FAttributes* tree = fuzz::readAttributeTree(input);
        answered = player->restoreAttributes(*tree);
        tree->release();
    } else {
        CmBinaryArchive reader(&input, false);
        answered = player->load(reader);
    }
    check(*player, answered);
    player->release();
    return 0;
}
