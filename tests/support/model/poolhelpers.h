// Small helpers the pool's headless tests share: a scope that sets the pool's live flag and puts
// the previous state back, a program path from a native one, a "Media" command message sent to a
// pool (its answer), and a project root's working directory and empty track list. Main thread.
#pragma once

#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/model/media/ppool.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtracklist.h"
#include "sequencer/ui/commands/gaction.h"

#include <string>

// Sets the pool's live flag for one test and puts the previous state back.
class PoolLiveFlagScope {
public:
    explicit PoolLiveFlagScope(bool on) : before(PPool::getLiveFlag()) { PPool::setLiveFlag(on); }
    ~PoolLiveFlagScope() { PPool::setLiveFlag(before); }
    PoolLiveFlagScope(const PoolLiveFlagScope&) = delete;
    PoolLiveFlagScope& operator=(const PoolLiveFlagScope&) = delete;

private:
    bool before;
};

// The program's form of a native path.
inline String poolProgramPath(const std::string& native) {
    return FNFileSystem::fromNativePath(native.c_str());
}

// A "Media" command message (messageName: check or perform) to the pool: its answer.
inline int32 sendPoolCommand(PPool& pool, const char8* messageName, const char8* command) {
    auto* message = new FMessage(messageName);
    message->setObject(GAction::kActionAttribute, new GAction(PPool::kCommandCategory, command), true);
    const int32 answer = pool.handleMessage(message);
    message->release();
    return answer;
}

// Makes folder the root's working directory (the root keeps its own reference).
inline void setPoolWorkingFolder(MRoot& root, const FNPath& folder) {
    auto* working = new FNPath(folder);
    root.setWorkingDirectory(working);
    working->release();
}

// Gives the root an empty track list named "Tracks", which the root keeps; the list.
inline MTrackList* addPoolTrackList(MRoot& root) {
    auto* list = new MTrackList(u"Tracks");
    root.setDataNode(list);
    list->release();
    return list;
}
