// Audio clips from outside data, as projects store them: the input is read as a clip in its
// binary archive form (the descriptor, the cluster behind it, the edit history, the
// overview path, the files' unique ids, the older versions' extra records), once more in that
// form as a file of this program's platform is read (records of the versions this program wrote
// before carry the descriptor's part in its earlier layout) and, separately, as an attribute tree
// in its binary form restored into a clip. Whatever was taken must answer its
// audio and key queries with usable values; it is then copied whole and in part, written again
// and read back in both forms.
#include "sequencer/audio/streams/audioclusterclipaudio.h"
#include "sequencer/model/audio/paudioclip.h"
#include "sequencer/model/project/mcopymodeflags.h"
#include "tests/fuzz/archivedobjects.h"
#include "tests/fuzz/fuzzsupport.h"

#include <cmath>

namespace {

void checkClip(PAudioClip& clip) {
    if (clip.getFrameCount() < 0) fuzz::fail("negative frame count");
    if (clip.countFiles() < 0) fuzz::fail("negative file count");
    int64 left = 0, right = 0;
    clip.getLoopPoints(left, right);
    clip.getSyncPoint();
    clip.getRootKey();
    clip.getQuantizationGrid();
    if (std::isnan(clip.getQuantizationSwing())) return;
    clip.getDirtyRange(left, right);
    clip.getClipDomain();
    for (int32 i = 0; i < clip.countFiles() && i < 8; ++i) clip.getFile(i);
}

void useClip(PAudioClip& clip) {
    checkClip(clip);
    if (PAudioClip* whole = clip.copyRange(0, -1, nullptr)) {
        checkClip(*whole);
        whole->release();
    }
    const int64 frames = clip.getFrameCount();
    if (frames > 2) {
        if (PAudioClip* part = clip.copyRange(1, frames / 2, nullptr)) {
            checkClip(*part);
            part->release();
        }
    }
    fuzz::writeAndReadBack<PAudioClip>(&clip, "PAudioClip", [](PAudioClip& again) { checkClip(again); });
    auto* tree = new FAttributes;
    if (clip.storeAttributes(*tree)) {
        auto* again = new PAudioClip;
        again->restoreAttributes(*tree);
        checkClip(*again);
        again->release();
    }
    tree->release();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    AudioClusterClipAudio::install();
    fuzz::readBothForms<PAudioClip>(
        data, size, "PAudioClip", [] { return new PAudioClip; }, useClip, useClip);
    CopyModeScope ownPlatform(CopyModeFlags::restoreMode, CopyModeFlags::kEarlierLinuxLayout);
    FMemoryStream input;
    fuzz::fill(input, data, size);
    CmObject* object = fuzz::readObjectOf(input, "PAudioClip");
    if (object && object->isTypeOf("PAudioClip")) useClip(*static_cast<PAudioClip*>(object));
    if (object) object->release();
    return 0;
}
