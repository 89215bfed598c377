// Folder tracks from outside data, as projects store them: the input is read as a folder track in
// its binary archive form (`MFolderTrack::load`, whose expanded, solo and edit-group values ride
// on the event attribute list) and, separately, as an attribute tree in its binary form restored
// into a folder track. Whatever was taken must keep only the solo bits a participant stores and
// none of the binary form's entries, and link no data track; its children are then walked (the
// messages a folder passes down, the routing state, its copies) and it is written again and read
// back.
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/mixer/studio/psoloclient.h"
#include "sequencer/model/project/mfoldertrack.h"
#include "tests/fuzz/archivedobjects.h"
#include "tests/fuzz/fuzzsupport.h"

#include <cstdlib>

namespace {

void check(const MFolderTrack& folder) {
    if (folder.getSoloFlags() & ~uint32(PSoloClient::kAllFlags)) std::abort();
    if (folder.getDataTrack()) std::abort();
    for (int32 id : {MFolderTrack::kExpandedId, MFolderTrack::kSoloId, MFolderTrack::kEditGroupId})
        if (folder.findAttribute(id)) std::abort();
}

void walk(MFolderTrack& folder) {
    FMessage selectNone(MFolderTrack::kSelectNone);
    folder.handleMessage(&selectNone);
    if (FAttributes* state = folder.getRoutingState()) state->release();
    for (int32 mode : {0, 1}) {
        if (MEvent* copy = folder.duplicate(mode)) {
            if (!copy->isTypeOf("MFolderTrack")) std::abort();
            copy->release();
        }
    }
    if (folder.duplicate(2)) std::abort();
}

void writeAndReadBack(MFolderTrack* folder) {
    fuzz::writeAndReadBack<MFolderTrack>(folder, "MFolderTrack",
                                         [](const MFolderTrack& back) { check(back); });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::readBothForms<MFolderTrack>(
        data, size, "MFolderTrack", [] { return new MFolderTrack; },
        [](MFolderTrack& folder) {
            check(folder);
            walk(folder);
            writeAndReadBack(&folder);
        },
        [](MFolderTrack& folder) {
            check(folder);
            walk(folder);
            FAttributes again;
            folder.storeAttributes(again);
            writeAndReadBack(&folder);
        });
    return 0;
}
