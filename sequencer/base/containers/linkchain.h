// The walks and splices over a chain of links that the linked lists (CmILinkedList,
// CmIDLinkedList, CmLinkedList, CmDLinkedList) and the buckets of the hash tables share, and the
// clone of another container's entries that every owning copy makes (CmContainer::addAll and the
// intrusive lists). A chain is a first link and each link's `next`; a link class whose fields are
// private names LinkChain<itself> its friend.
#pragma once

#include "sequencer/base/objects/ftypes.h"

#include <memory>
#include <type_traits>

class CmObject;

template <class Link> struct LinkChain {
    // The link at index counted from first, null past the end.
    static Link* at(Link* first, int32 index) {
        Link* link = first;
        for (int32 i = 0; i < index && link; i++) link = link->next;
        return link;
    }

    // The link before link, null for the first link (and for one that is not in the chain).
    static Link* predecessor(Link* first, const Link* link) {
        Link* prev = nullptr;
        for (Link* walk = first; walk && walk != link; walk = walk->next) prev = walk;
        return prev;
    }

    // Links link in after prev, or at the front when prev is null, keeping tail on the last link.
    static void linkAfter(Link*& head, Link*& tail, Link* prev, Link* link) {
        if (prev) {
            link->next = prev->next;
            prev->next = link;
            if (tail == prev) tail = link;
        } else {
            link->next = head;
            head = link;
            if (!tail) tail = link;
        }
    }

    // Appends link after tail (a chain's last link, null for an empty chain).
    static void append(Link*& head, Link*& tail, Link* link) { linkAfter(head, tail, tail, link); }

    // Takes link out of the chain; before is the link in front of it, null when link is the first.
    static void unlinkAfter(Link*& head, Link*& tail, Link* before, Link* link) {
        if (before)
            before->next = link->next;
        else
            head = link->next;
        if (tail == link) tail = before;
    }

    // The index of the first link that is equal to query, -1 when none is (or query is null).
    static int32 indexOfEqual(Link* first, const CmObject* query) {
        if (!query) return -1;
        int32 index = 0;
        for (Link* link = first; link; link = link->next, index++)
            if (link->isEqual(query)) return index;
        return -1;
    }

    // The index of object itself in the chain, -1 when it is not there (or is null).
    static int32 indexOfLink(Link* first, const CmObject* object) {
        if (!object) return -1;
        int32 index = 0;
        for (Link* link = first; link; link = link->next, index++)
            if (link == object) return index;
        return -1;
    }

    static Link* findEqual(Link* first, const CmObject* query) {
        if (!query) return nullptr;
        for (Link* link = first; link; link = link->next)
            if (link->isEqual(query)) return link;
        return nullptr;
    }

    // Hands every link from first on to release, each one's successor read before, so that
    // release may free the link.
    template <class Release> static void releaseEach(Link* first, Release release) {
        Link* link = first;
        while (link) {
            Link* next = link->next;
            release(link);
            link = next;
        }
    }
};

// Clones each entry of other and offers the clone to adopt, which links it in and answers true,
// or answers false: a clone it refuses is released.
template <class Container, class Adopt> void cloneEachEntry(const Container& other, Adopt adopt) {
    std::unique_ptr<std::remove_pointer_t<decltype(other.newIterator())>> it(other.newIterator());
    while (!it->isDone()) {
        CmObject* copy = it->next()->clone();
        if (copy && !adopt(copy)) copy->release();
    }
}
