// Tracks with lanes from outside data: the input is read as a track that has a lane node, in its
// binary archive form (the lanes' state rides in 'LExp') and as an attribute tree restored into
// such a track. Whatever was taken is placed in a project, where its lanes follow its events:
// the lane count must stay within the most lanes a track shows, whatever lane indexes the stored
// events carry. Then the overlaps of its events are spread over lanes in one macro, which must
// undo, and the track is written again and read back.
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/model/edit/commands/mcommand.h"
#include "sequencer/model/edit/commands/mmacrocommand.h"
#include "sequencer/model/edit/context/meditcontext.h"
#include "sequencer/model/project/mlanenode.h"
#include "sequencer/model/project/moverlapexpander.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtracklist.h"
#include "tests/fuzz/archivedobjects.h"
#include "tests/fuzz/fuzzsupport.h"
#include "tests/support/model/laneholdingtrack.h"

#include <cstdlib>

namespace {

void laneTrackCheck(MTrackEvent& track) {
    MLaneNode* lanes = laneNodeOf(&track);
    if (!lanes) std::abort();
    if (lanes->getEventCount() > MLaneNode::kMaxLanes + 1) std::abort();
    if (laneCountOf(&track) > MLaneNode::kMaxLanes) std::abort();
}

void laneTrackDeliver() {
    for (int i = 0; i < 3; ++i) {
        if (FMessenger* messenger = FMessenger::instance()) messenger->dispatchMessages();
        UpdateHandler::instance(true)->deliverDeferedChanges(nullptr);
    }
}

void laneTrackInProject(MTrackEvent& track) {
    auto* root = new MRoot(nullptr);
    root->setLength(600.0);
    auto* list = new MTrackList(u"Tracks");
    root->setDataNode(list);
    track.addRef();
    if (!list->addEvent(&track)) track.release();
    root->setQueueingChanges(true);
    if (MLaneNode* lanes = laneNodeOf(&track)) lanes->setLanesEnabled(true);
    laneTrackDeliver();
    laneTrackCheck(track);
    if (MDataNode* content = track.getDataNode()) {
        if (MEditContext* context = root->getNodeContext(content, true)) {
            auto* macro = new MMacroCommand(1);
            const int32 count = OverlapToVerticalExpander(context, macro).expand();
            if (count < 0) std::abort();
            if (!macro->isEmpty() && !MCommand::unexecute(macro)) std::abort();
            macro->release();
            context->release();
        }
    }
    laneTrackDeliver();
    laneTrackCheck(track);
    laneTrackDeliver();
    // Out of the project again: the track forgets the root before the root goes.
    if (list->removeEvent(&track)) track.release();
    track.setRoot(nullptr);
    laneTrackDeliver();
    root->setDataNode(nullptr);
    list->release();
    root->release();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::readBothForms<MTrackEvent>(
        data, size, "MTrackEvent", [] { return new LaneHoldingTrack; },
        [](MTrackEvent& track) {
            if (!laneNodeOf(&track)) return;
            laneTrackCheck(track);
            laneTrackInProject(track);
            fuzz::writeAndReadBack<MTrackEvent>(&track, "MTrackEvent", [](const MTrackEvent&) {});
        },
        [](MTrackEvent& track) {
            laneTrackCheck(track);
            laneTrackInProject(track);
        });
    return 0;
}
