/*
 * Turns changes in the set of mounted media into messages, in two halves. A worker thread sleeps
 * in `poll` on the mount table; when that wakes it, `checkNow` compares a fresh listing with the
 * remembered one and posts one message per difference to the watcher itself. `handleMessage` later
 * forwards these to the native file system. The remembered list is shared and guarded by the lock,
 * while the descriptors are opened before the thread starts and closed after it is joined.
 */
#include "sequencer/foundation/files/fvolumewatcher.h"

#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/messages/fmessenger.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

namespace {

void mediaVolumes(std::vector<String>& roots) {
    CmLinkedList volumes;
    volumes.setOwnership(CmContainer::kOwning);
    FNFileSystem::instance()->listVolumes(volumes, kVolumeRemovable | kVolumeCompactDisc);
    for (int32 i = 0; i < volumes.count(); ++i) {
        FPath* path = castToFNPath(volumes.at(i));
        if (!path) continue;
        String text;
        path->getFullPath(text);
        roots.push_back(text);
    }
}

// Atomic because the watcher thread loads it in `checkNow` while another thread may be replacing
// it through `setVolumeSource`.
std::atomic<FVolumeWatcher::VolumeSource> volumeSource{&mediaVolumes};

bool holds(const std::vector<String>& roots, const String& root) {
    return std::find(roots.begin(), roots.end(), root) != roots.end();
}

} // namespace

// `lock` guards `known` alone. The other members are changed by `start` and `stop`, and the thread
// works on copies of the two descriptors.
struct FVolumeWatcher::State {
    std::mutex lock;
    std::vector<String> known;
    std::thread thread;
    int mountTable = -1;
    int wake = -1;
    bool running = false;
};

FVolumeWatcher::FVolumeWatcher() : state(std::make_unique<State>()) {}

FVolumeWatcher::~FVolumeWatcher() {
    stop();
}

bool FVolumeWatcher::isRunning() const {
    return state->running;
}

bool FVolumeWatcher::start() {
    if (state->running) return true;
    {
        // The media already present become the baseline before the thread exists, so they cause no
        // mount message.
        std::lock_guard<std::mutex> guard(state->lock);
        state->known.clear();
        volumeSource.load()(state->known);
    }
    state->wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (state->wake < 0) return false;
    // The kernel marks the table with POLLPRI whenever a mount or unmount changed it.
    state->mountTable = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
    state->running = true;
    int mountTable = state->mountTable;
    int wake = state->wake;
    state->thread = std::thread([this, mountTable, wake] {
        for (;;) {
            // mountinfo counts as readable all the time, so asking for POLLIN would make the poll
            // return at once. If the table could not be opened, the poll covers the wake
            // descriptor alone and changes are found just by direct calls of `checkNow`.
            pollfd fds[2] = {{wake, POLLIN, 0}, {mountTable, POLLPRI, 0}};
            int n = poll(fds, mountTable >= 0 ? 2 : 1, -1);
            if (n < 0) continue;
            // Tested first, so that a stop wins over a mount change reported by the same poll.
            if (fds[0].revents) return;
            if (fds[1].revents & (POLLPRI | POLLERR)) checkNow();
        }
    });
    return true;
}

void FVolumeWatcher::stop() {
    if (!state->running) return;
    uint64_t one = 1;
    if (::write(state->wake, &one, sizeof(one)) != sizeof(one)) {
        // The counter cannot overflow from one write; a failure leaves the join to the poll.
    }
    if (state->thread.joinable()) state->thread.join();
    ::close(state->wake);
    if (state->mountTable >= 0) ::close(state->mountTable);
    state->wake = state->mountTable = -1;
    state->running = false;
    // The cancel follows the join because the thread could otherwise still post a message after
    // it.
    if (FMessenger* messenger = FMessenger::instance())
        messenger->cancelMessages(static_cast<FObject*>(this));
}

// With A and B known and B and C present, C gives a mount message, A an unmount message, and B and
// C become the known list. The messages are built under the lock but posted after it is given up,
// so no messenger call runs while it is held.
void FVolumeWatcher::checkNow() {
    std::vector<String> present;
    volumeSource.load()(present);
    std::vector<FMessage*> changes;
    {
        std::lock_guard<std::mutex> guard(state->lock);
        for (const String& root : present)
            if (!holds(state->known, root)) {
                auto* message = new FMessage(FNFileSystem::kVolumeMountMessage);
                message->setObject(FNFileSystem::kRootPathKey, new FNPath(root.text16(), FPath::kFolder), 1);
                changes.push_back(message);
            }
        for (const String& root : state->known)
            if (!holds(present, root)) {
                auto* message = new FMessage(FNFileSystem::kVolumeUnmountMessage);
                message->setObject(FNFileSystem::kRootPathKey, new FNPath(root.text16(), FPath::kFolder), 1);
                changes.push_back(message);
            }
        state->known.swap(present);
    }
    FMessenger* messenger = FMessenger::instance();
    for (FMessage* message : changes) {
        // Without a messenger the message is released here; its change is already part of the
        // known list and is not reported again.
        if (messenger)
            messenger->postMessage(static_cast<FObject*>(this), message);
        else
            message->release();
    }
}

int32 FVolumeWatcher::handleMessage(FMessage* message) {
    if (!message || (!message->isMessage(FNFileSystem::kVolumeMountMessage) &&
                     !message->isMessage(FNFileSystem::kVolumeUnmountMessage)))
        return CmObject::handleMessage(message);
    FPath* root = castToFNPath(message->getObject(FNFileSystem::kRootPathKey));
    FNFileSystem::instance()->sendVolumeMessage(message->getID(), root);
    return 1;
}

void FVolumeWatcher::setVolumeSource(VolumeSource source) {
    volumeSource.store(source ? source : &mediaVolumes);
}
