// A project for the folder tests: a root whose content node is a track list, folder tracks and
// plain tracks (each with a list node of its own and a connection to nothing) put straight into
// it or into folders, and timed events put straight into a track's content node (outside the
// undo history).
#pragma once

#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/mixer/devices/pdeviceconnection.h"
#include "sequencer/model/edit/context/mcontext.h"
#include "sequencer/model/edit/meditcandidatelist.h"
#include "sequencer/model/edit/nodes/maccessor.h"
#include "sequencer/model/edit/nodes/mlistnode.h"
#include "sequencer/model/project/mfolderdatatrack.h"
#include "sequencer/model/project/mfoldertrack.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtrack.h"
#include "sequencer/model/project/mtracklist.h"
#include "tests/model/edit/meventtesting.h"
#include "tests/support/storedtree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <vector>

namespace foldertest {

// A plain track of root named name: its own list node and a connection of kind 2.
inline MTrackEvent* makePlainTrack(MRoot* root, const char16* name) {
    auto* node = new MListNode(name);
    auto* connection = new MTrack(root, PDeviceConnection());
    auto* track = new MTrackEvent(node, connection);
    node->release();
    connection->release();
    return track;
}

struct FolderProject {
    FolderProject() {
        root->setDataNode(list);
        list->release();
    }
    // The root goes with its tree whole: its history's commands (and the edit in progress's
    // replacements) point into the tree and are dropped first, by the root itself.
    ~FolderProject() { root->release(); }
    FolderProject(const FolderProject&) = delete;
    FolderProject& operator=(const FolderProject&) = delete;

    // Appends a new folder to parent (the project's list when null); the node takes the reference.
    MFolderTrack* folder(const char16* name, MDataNode* parent = nullptr) {
        auto* folder = new MFolderTrack(root, name);
        EXPECT_TRUE((parent ? parent : list)->addEvent(folder));
        return folder;
    }
    MFolderTrack* folder(const char16* name, MFolderTrack* parent) {
        return folder(name, parent->getDataNode());
    }
    MTrackEvent* track(const char16* name, MDataNode* parent = nullptr) {
        MTrackEvent* track = makePlainTrack(root, name);
        EXPECT_TRUE((parent ? parent : list)->addEvent(track));
        return track;
    }
    MTrackEvent* track(const char16* name, MFolderTrack* parent) {
        return track(name, parent->getDataNode());
    }
    // An event [start, start + length] in seconds on track; the node keeps it.
    AttributeTestEvent* event(MTrackEvent* track, double start, double length) {
        auto* event = new AttributeTestEvent;
        event->start = start;
        event->length = length;
        MAccessor* writer = track->getDataNode()->newAccessor(MDataNode::kWrite);
        EXPECT_TRUE(writer && writer->insert(event));
        if (writer) writer->release();
        return event;
    }

    // The context of folder within the project (the caller releases it).
    MContext* contextOf(MEvent* folder) {
        auto* top = new MContext(root);
        auto* context = new MContext(top, folder);
        top->release();
        return context;
    }
    // A new data track for folder (the caller releases it).
    MFolderDataTrack* dataTrack(MFolderTrack* folder) {
        MContext* context = contextOf(folder);
        auto* data = new MFolderDataTrack(context);
        context->release();
        return data;
    }

    MRoot* root = new MRoot(nullptr);
    MTrackList* list = new MTrackList(u"Tracks");
};

// The blocks of a data track in node order, as (start, end, covered events).
struct FolderBlock {
    double start;
    double end;
    int32 covered;
    bool operator==(const FolderBlock& other) const {
        return std::fabs(start - other.start) < 1e-9 && std::fabs(end - other.end) < 1e-9 &&
               covered == other.covered;
    }
};

inline std::vector<FolderBlock> blocksOf(MFolderDataTrack* data) {
    std::vector<FolderBlock> blocks;
    MDataNode* node = data->getDataNode();
    for (int32 index = 0; index < node->getEventCount(); ++index) {
        auto* block = static_cast<MFolderDataEvent*>(node->getEventAt(index));
        MContextCandidateList* covered = block->getCovered();
        blocks.push_back({block->getStart(), block->getStart() + block->getLength(),
                          covered ? covered->totalEventCount() : 0});
    }
    return blocks;
}

// Delivers what the roots queued, as the idle step does.
inline void deliverFolderChanges() {
    if (UpdateHandler* handler = UpdateHandler::instance(false)) handler->deliverDeferedChanges(nullptr);
}

inline MFolderDataEvent* blockAt(MFolderDataTrack* data, int32 index) {
    MEvent* event = data->getDataNode()->getEventAt(index);
    return event && event->isTypeOf("MFolderDataEvent") ? static_cast<MFolderDataEvent*>(event) : nullptr;
}

inline std::ostream& operator<<(std::ostream& out, const FolderBlock& block) {
    return out << "[" << block.start << ", " << block.end << "] x" << block.covered;
}

// The object through a binary archive, as the folder tests name it.
using ::throughBinaryArchive;

} // namespace foldertest
