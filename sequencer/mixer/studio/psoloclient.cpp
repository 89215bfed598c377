/*
 * Keeps the relations between solo participants as paired lists: what one side stores in links or
 * muteFollowers, the other stores in linkedBy or muteLeaders, and adding, removing and destruction
 * update both sides. A group differs, being one vector that its members all point to. The solo
 * manager walks these raw pointers, so an entry left on one side only could lead it to a destroyed
 * participant.
 */
#include "sequencer/mixer/studio/psoloclient.h"

#include "sequencer/mixer/studio/psolomanager.h"

#include <algorithm>

namespace {

using List = PSoloClient::List;

bool contains(const List* list, const PSoloClient* item) {
    return list && std::find(list->begin(), list->end(), item) != list->end();
}

// Appends unless present, making the list when missing.
void addTo(List*& list, PSoloClient* item) {
    if (!list) list = new List;
    if (std::find(list->begin(), list->end(), item) == list->end()) list->push_back(item);
}

// Removes every occurrence; an emptied list is deleted.
void removeFrom(List*& list, const PSoloClient* item) {
    if (!list) return;
    list->erase(std::remove(list->begin(), list->end(), item), list->end());
    if (list->empty()) {
        delete list;
        list = nullptr;
    }
}

} // namespace

bool PSoloClient::applySolo(bool soloed) {
    // Owners that do not override take the state as given: answering a fixed true would leave a
    // channel soloed for good once it was soloed.
    return soloed;
}

PSoloClient::~PSoloClient() {
    // peekInstance does not create a manager, so a participant destroyed after the manager gets
    // null here and only unhooks its own lists.
    if (PSoloManager* manager = PSoloManager::peekInstance()) manager->forget(this);
    if (links) {
        // removeFrom edits the partner's list and not the one walked here, since addLink refuses a
        // link to itself.
        for (PSoloClient* other : *links) removeFrom(other->linkedBy, this);
        delete links;
        links = nullptr;
    }
    if (linkedBy) {
        for (PSoloClient* other : *linkedBy) removeFrom(other->links, this);
        delete linkedBy;
        linkedBy = nullptr;
    }
    if (muteFollowers) {
        for (PSoloClient* other : *muteFollowers) removeFrom(other->muteLeaders, this);
        delete muteFollowers;
        muteFollowers = nullptr;
    }
    if (muteLeaders) {
        for (PSoloClient* other : *muteLeaders) removeFrom(other->muteFollowers, this);
        delete muteLeaders;
        muteLeaders = nullptr;
    }
    if (group) {
        List* shared = group;
        group = nullptr;
        // The members own the list together, and the last one to go deletes it.
        shared->erase(std::remove(shared->begin(), shared->end(), this), shared->end());
        if (shared->empty()) delete shared;
    }
}

void PSoloClient::addLink(PSoloClient* other) {
    if (!other || other == this) return;
    addTo(links, other);
    addTo(other->linkedBy, this);
}

void PSoloClient::removeLink(PSoloClient* other) {
    if (!other) return;
    removeFrom(links, other);
    removeFrom(other->linkedBy, this);
}

void PSoloClient::addMuteFollower(PSoloClient* other) {
    if (!other || other == this) return;
    addTo(muteFollowers, other);
    addTo(other->muteLeaders, this);
}

void PSoloClient::removeMuteFollower(PSoloClient* other) {
    if (!other) return;
    removeFrom(muteFollowers, other);
    removeFrom(other->muteLeaders, this);
}

void PSoloClient::joinGroup(PSoloClient* channel, PSoloClient* track) {
    if (!channel || !track || channel == track) return;
    // A track moved to another channel without leaving the old group would keep the old members'
    // list alive under two owners.
    if (track->group && track->group != channel->group) track->leaveGroup(track);
    if (!channel->group) channel->group = new List;
    List* shared = channel->group;
    // Both are looked up first, so joining twice changes nothing. A new group gets the track, then
    // the channel; a second track follows them.
    if (!contains(shared, track)) shared->push_back(track);
    track->group = shared;
    if (!contains(shared, channel)) shared->push_back(channel);
}

void PSoloClient::leaveGroup(PSoloClient* member) {
    if (!member || !group) return;
    List* shared = group;
    if (member->group != shared) return;
    shared->erase(std::remove(shared->begin(), shared->end(), member), shared->end());
    member->group = nullptr;
    // When a track leaves a group of track and channel, one member remains: its pointer is cleared
    // and the list deleted. Of three members two remain and the list lives on.
    if (shared->size() <= 1) {
        for (PSoloClient* rest : *shared) rest->group = nullptr;
        group = nullptr;
        delete shared;
    }
}

bool PSoloClient::isInGroup(const PSoloClient* other) const {
    if (other == this) return true;
    return contains(group, other);
}
