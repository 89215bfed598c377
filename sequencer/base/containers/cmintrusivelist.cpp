/*
 * Holds the lookups shared by both intrusive lists, each a walk from the head through LinkChain.
 */
#include "sequencer/base/containers/cmintrusivelist.h"

#include "sequencer/base/containers/cmidlinkedlist.h"
#include "sequencer/base/containers/cmilinkedlist.h"
#include "sequencer/base/containers/linkchain.h"

template <class Link> CmObject* CmIntrusiveList<Link>::at(int32 index) const {
    // Checked here so that the walk is never asked for a link past the tail.
    if (index < 0 || index >= sizeField) return nullptr;
    return LinkChain<Link>::at(head, index);
}

template <class Link> int32 CmIntrusiveList<Link>::indexOf(CmObject* query) const {
    return LinkChain<Link>::indexOfEqual(head, query);
}

template <class Link> int32 CmIntrusiveList<Link>::indexOf(CmIterator& iterator) const {
    return LinkChain<Link>::indexOfLink(head, iterator.current());
}

template <class Link> Link* CmIntrusiveList<Link>::findEqual(CmObject* query) const {
    return LinkChain<Link>::findEqual(head, query);
}

// The headers declare these instantiations extern, so the member bodies are built here, where both
// link classes are complete.
template class CmIntrusiveList<CmILink>;
template class CmIntrusiveList<CmIDLink>;
