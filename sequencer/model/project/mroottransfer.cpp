// Copying the project's tracks into a transfer matrix and importing a matrix's tracks into a
// project (mroot.h).
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/model/edit/commands/mcommandbuilder.h"
#include "sequencer/model/edit/commands/mmacrocommand.h"
#include "sequencer/model/edit/commands/mtrackcommands.h"
#include "sequencer/model/edit/context/mcontext.h"
#include "sequencer/model/edit/context/mrange.h"
#include "sequencer/model/edit/events/meventhandler.h"
#include "sequencer/model/edit/events/mvirtualgroupevent.h"
#include "sequencer/model/edit/events/mvirtualgroupmap.h"
#include "sequencer/model/edit/nodes/mdatanode.h"
#include "sequencer/model/project/mfoldertrack.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtrackevent.h"
#include "sequencer/model/project/mtrackwalk.h"
#include "sequencer/model/project/mtransfermatrix.h"
#include "sequencer/model/project/mtransfertrack.h"
#include "sequencer/model/time/conversion/ttimedomain.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

bool transferSameClass(const char8* a, const char8* b) {
    return a && b && std::strcmp(a, b) == 0;
}

bool transferSameName(const String& entryName, const char16* trackName) {
    return entryName.compare(ConstString(trackName ? trackName : u"")) == 0;
}

// The root's tracks in transfer order: the tempo, signature and marker tracks that lie outside
// the track list, then the top-level entries of the root's content node (tracks or not).
std::vector<MEvent*> transferCollectRootTracks(MRoot& root) {
    std::vector<MEvent*> out;
    for (MTrackEvent* special :
         {root.getTempoTrackEvent(), root.getSignatureTrackEvent(), root.getMarkerTrack()})
        if (special && !special->getParentNode()) out.push_back(special);
    if (MDataNode* list = root.getDataNode())
        for (int32 i = 0; i < list->getEventCount(); i++)
            if (MEvent* entry = list->getEventAt(i)) out.push_back(entry);
    return out;
}

bool transferIsTrack(MEvent* event) {
    return event && event->isTypeOf("MTrackEvent");
}

bool transferIsFolderTrack(MEvent* event) {
    return transferIsTrack(event) && static_cast<MTrackEvent*>(event)->isFolder();
}

// Same structure: as many destinations as entries, each a track of the entry's exact class, and
// each folder destination holding as many entries as the folder entry has children, of the
// children's classes in order.
bool transferSameStructure(const std::vector<MEvent*>& destinations, MTransferMatrix& matrix) {
    if (int32(destinations.size()) != matrix.countTracks()) return false;
    size_t index = 0;
    for (CmILink* link = matrix.getTracks().getHead(); link; link = link->getNext(), index++) {
        MTransferTrack* entry = castToMTransferTrack(link);
        MEvent* destination = destinations[index];
        if (!entry || !transferIsTrack(destination) ||
            !transferSameClass(destination->getClassName(), entry->getSourceClassName()))
            return false;
        if (!transferIsFolderTrack(destination)) continue;
        MTransferFolder* folder = castToMTransferFolder(entry);
        MDataNode* node = destination->getDataNode();
        const int32 held = node ? node->getEventCount() : 0;
        if ((folder ? folder->countChildren() : 0) != held) return false;
        if (!folder) continue;
        int32 at = 0;
        for (CmILink* child = folder->getChildren().getHead(); child; child = child->getNext(), at++) {
            MEvent* inner = node->getEventAt(at);
            MTransferTrack* childEntry = castToMTransferTrack(child);
            if (!childEntry || !transferIsTrack(inner) ||
                !transferSameClass(inner->getClassName(), childEntry->getSourceClassName()))
                return false;
        }
    }
    return true;
}

// Collects a context (one reference each) for every track that is not a folder, the nested ones
// included; entries that are not tracks end their level.
class TransferDestinationCollector : public MTrackVisitor {
public:
    explicit TransferDestinationCollector(std::vector<MContext*>& out) : out(out) {}
    int32 visit(MEvent* event, MContext* context) override {
        if (!transferIsTrack(event)) return kStopLevel;
        if (!transferIsFolderTrack(event)) out.push_back(new MContext(context, event));
        return kDescend;
    }

private:
    std::vector<MContext*>& out;
};

// The group map of a track copy: a group made for the copies of a group's members is a group
// event of the transfer, so the copies travel with the groups they form.
class TransferCopyGroupMap : public VirtualGroupMap {
public:
    explicit TransferCopyGroupMap(MTransferMatrix& matrix) : matrix(matrix) {}

protected:
    MVirtualGroupEvent* createGroup(const char16* name) override {
        MVirtualGroupEvent* group = matrix.addVirtualGroup(name);
        if (group) group->addRef(); // the map's own; the transfer keeps its reference
        return group;
    }

private:
    MTransferMatrix& matrix;
};

// One paste: the destination's edit handler inserts the entry's material through the builder;
// copies of members of the transfer's groups join the groups the map makes for this project.
void transferPasteInto(MCommandBuilder& builder, MContext* context, MTransferTrack* entry,
                       const MTransferTimeRange& frame, double length, int32 flags, int32 mode,
                       VirtualGroupMap& groups) {
    MEvent* destination = context->getObject();
    MEventHandler* handler = destination ? destination->getHandler() : nullptr;
    if (!handler) handler = MEventHandler::getBaseHandler();
    const MRange range(frame.seconds.start, frame.seconds.start + length);
    handler->pasteEvents(&builder, context, entry, range, flags, mode, &groups);
}

} // namespace

MTransferMatrix* MRoot::copyTracksToTransfer(double start, double end, int32 flags, int32 mode) {
    std::vector<MEvent*> sources = transferCollectRootTracks(*this);
    auto* matrix = new MTransferMatrix;
    auto* rootContext = new MContext(this);
    matrix->setRangeSeconds(start, end, rootContext);
    matrix->setFlags(matrix->getFlags() | MTransferMatrix::kTrackCopy);
    // Copies of members of one group, on whichever tracks, form one group of the transfer.
    TransferCopyGroupMap groups(*matrix);
    int32 index = 0;
    for (MEvent* source : sources) {
        const int32 running = index++;
        if (!transferIsTrack(source)) continue;
        auto* context = new MContext(rootContext, source);
        MEventHandler* handler = source->getHandler();
        if (!handler) handler = MEventHandler::getBaseHandler();
        MTransferTrack* entry = handler->copyRange(context, start, end - start, flags, mode, &groups);
        const bool wantsPrototype = (flags & kCopyWithoutPrototype) == 0;
        if (!entry) {
            entry = new MTransferTrack(context, running, wantsPrototype);
        } else if (!wantsPrototype) {
            entry->setPrototype(nullptr);
        } else if (!entry->getPrototype()) {
            // The edit handlers make their entries without an empty copy of the track; the
            // import needs one to recreate the track in another project.
            if (MTrackEvent* prototype = MTransferTrack::makePrototypeOf(source)) {
                entry->setPrototype(prototype);
                prototype->release();
            }
        }
        context->release();
        entry->setSourceIndex(running);
        entry->setDestinationIndex(running);
        if (!matrix->addTrack(entry)) entry->release();
    }
    rootContext->release();
    if (matrix->countTracks() == 0) {
        matrix->release();
        return nullptr;
    }
    return matrix;
}

namespace {

// A new track for an entry that found no destination: a copy of its prototype, for a folder
// entry (when asked) a new folder track, else the kind the entry's first event asks for; named
// like the entry, a musical domain bound to this project's tempo and signature maps. Null when
// nothing can be made.
MTrackEvent* transferMakeTrack(MRoot& root, MTransferTrack* entry, bool folderWhenFolder) {
    MTrackEvent* track = nullptr;
    if (MTrackEvent* prototype = entry->getPrototype()) {
        // The whole copy through an archive; where that cannot be made (a domain whose maps the
        // archive cannot carry), another empty copy.
        MEvent* copy = prototype->duplicate(0);
        if (!copy) copy = prototype->duplicate(1);
        if (copy) {
            if (copy->isTypeOf("MTrackEvent"))
                track = static_cast<MTrackEvent*>(copy);
            else
                copy->release();
        }
    } else if (folderWhenFolder && castToMTransferFolder(entry)) {
        track = new MFolderTrack(&root, entry->getName().text16());
    } else if (MEvent* key = entry->getFirstEvent()) {
        track = MTrackEvent::createTrack(key, &root);
    }
    if (!track) return nullptr;
    track->setName(entry->getName().text16());
    if (MDataNode* node = track->getDataNode()) {
        // A musical domain copied from another project counts on that project's maps: it is
        // bound to this project's. A linear domain stays as it is.
        if (node->getTimeDomain().isMusical())
            node->setTimeDomain(
                TTimeDomain(root.getTempoTrack(), root.getSignatureTrack(), node->getTimeDomain().type));
    }
    return track;
}

} // namespace

bool MRoot::importTracks(MMacroCommand* macro, MTransferMatrix* matrix, double position, int32 flags,
                         int32 mode) {
    if (!matrix) return true;
    // Every entry handed to a track's handler is a transfer container, never a single event: the
    // handlers take a container only with kPasteContainer, and without it an import would make
    // the missing tracks but paste no material into any track.
    flags |= MEventHandler::kPasteContainer;
    // A copy may have marked its events with their source events, which belong to another
    // project: no mark goes into this one.
    for (CmILink* link = matrix->getTracks().getHead(); link; link = link->getNext())
        if (MTransferTrack* entry = castToMTransferTrack(link)) entry->prepareForInsert();
    // The transfer's groups are the source side of the paste's map: the copies of one group's
    // members form one new group of this project, which joins it with the import.
    VirtualGroupMap groupMap(this);
    for (CmIDLink* link = matrix->getVirtualGroups().getHead(); link; link = link->getNext())
        groupMap.addSourceGroup(castToMVirtualGroupEvent(castToMEvent(link)));
    MCommandBuilder builder(this, macro);
    auto* rootContext = new MContext(this);
    MTransferTimeRange frame = matrix->getTimeFrame();
    frame.setSeconds(position, rootContext);
    const double length = matrix->getRangeSeconds().end - matrix->getRangeSeconds().start;
    const bool selectedOnly = (flags & kPasteSelectedOnly) != 0;
    std::vector<MEvent*> destinations = transferCollectRootTracks(*this);
    MDataNode* trackList = getDataNode();

    if (transferSameStructure(destinations, *matrix)) {
        size_t index = 0;
        for (CmILink* link = matrix->getTracks().getHead(); link; link = link->getNext(), index++) {
            MEvent* destination = destinations[index];
            if (selectedOnly && !destination->isSelected()) continue;
            auto* context = new MContext(rootContext, destination);
            transferPasteInto(builder, context, castToMTransferTrack(link), frame, length, flags, mode,
                              groupMap);
            context->release();
        }
    } else if (trackList && trackList->getEventCount() > 0) {
        // Every track that is not a folder, grouped by class in project order.
        std::vector<MContext*> contexts;
        TransferDestinationCollector collector(contexts);
        for (MEvent* special : destinations) {
            if (special->getParentNode()) break;
            visitTrack(special, rootContext, collector);
        }
        walkTracks(trackList, rootContext, collector);
        std::vector<bool> taken(contexts.size(), false);
        // The entries flat, grouped by class in order of first appearance.
        CmArray flat;
        matrix->collectTracks(flat);
        std::vector<std::pair<const char8*, std::vector<MTransferTrack*>>> groups;
        for (int32 i = 0; i < flat.count(); i++) {
            MTransferTrack* entry = castToMTransferTrack(flat.at(i));
            const char8* className = entry->getSourceClassName();
            auto group = groups.begin();
            for (; group != groups.end(); ++group)
                if (group->first == className || transferSameClass(group->first, className)) break;
            if (group == groups.end()) {
                groups.push_back({className, {}});
                group = groups.end() - 1;
            }
            group->second.push_back(entry);
        }
        MCommandBuilder inserts(this, macro);
        for (auto& [className, entries] : groups) {
            for (MTransferTrack* entry : entries) {
                int32 chosen = -1;
                for (size_t i = 0; i < contexts.size() && chosen < 0; i++) {
                    MEvent* track = contexts[i]->getObject();
                    if (!taken[i] && transferSameClass(track->getClassName(), className) &&
                        transferSameName(entry->getName(), track->getName()))
                        chosen = int32(i);
                }
                for (size_t i = 0; i < contexts.size() && chosen < 0; i++)
                    if (!taken[i] && transferSameClass(contexts[i]->getObject()->getClassName(), className))
                        chosen = int32(i);
                MContext* context = nullptr;
                if (chosen >= 0) {
                    taken[size_t(chosen)] = true;
                    MEvent* track = contexts[size_t(chosen)]->getObject();
                    if (selectedOnly && !track->isSelected()) continue;
                    context = contexts[size_t(chosen)];
                    context->addRef();
                } else {
                    if (selectedOnly) continue;
                    MTrackEvent* made = transferMakeTrack(*this, entry, false);
                    if (!made) continue;
                    context = new MContext(rootContext, made);
                    inserts.add(new MInsertTrackCommand(made, trackList, -1));
                }
                transferPasteInto(inserts, context, entry, frame, length, flags, mode, groupMap);
                context->release();
            }
        }
        for (MContext* context : contexts) context->release();
    } else {
        // Only the tracks outside the track list can receive material; the rest is made anew.
        std::vector<MEvent*> candidates = destinations;
        size_t cursor = 0;
        for (CmILink* link = matrix->getTracks().getHead(); link; link = link->getNext()) {
            MTransferTrack* entry = castToMTransferTrack(link);
            if (!entry) continue;
            const char8* className = entry->getSourceClassName();
            MEvent* used = nullptr;
            if (cursor < candidates.size()) {
                MEvent* next = candidates[cursor];
                if (!transferIsTrack(next)) {
                    cursor++;
                } else if (transferSameClass(next->getClassName(), className)) {
                    used = next;
                    candidates.erase(candidates.begin() + long(cursor));
                } else {
                    size_t firstOfClass = candidates.size();
                    size_t named = candidates.size();
                    for (size_t i = cursor; i < candidates.size() && named == candidates.size(); i++) {
                        if (!transferIsTrack(candidates[i]) ||
                            !transferSameClass(candidates[i]->getClassName(), className))
                            continue;
                        if (firstOfClass == candidates.size()) firstOfClass = i;
                        if (transferSameName(entry->getName(), candidates[i]->getName())) named = i;
                    }
                    const size_t pick = named != candidates.size() ? named : firstOfClass;
                    if (pick != candidates.size()) {
                        used = candidates[pick];
                        candidates.erase(candidates.begin() + long(pick));
                    } else {
                        cursor++;
                    }
                }
            }
            int32 pasteFlags = flags;
            MContext* context = nullptr;
            if (used) {
                // Only into selected tracks, as in the other two cases.
                if (selectedOnly && !used->isSelected()) continue;
                context = new MContext(rootContext, used);
            } else {
                // The structure differs: no track is made when only selected ones may receive.
                if (selectedOnly) continue;
                MTrackEvent* made = transferMakeTrack(*this, entry, true);
                if (!made) continue;
                if (!trackList) {
                    made->release();
                    continue;
                }
                context = new MContext(rootContext, made);
                builder.add(new MInsertTrackCommand(made, trackList, -1));
                pasteFlags |= kPasteIntoNewTrack;
            }
            transferPasteInto(builder, context, entry, frame, length, pasteFlags, mode, groupMap);
            context->release();
        }
    }
    rootContext->release();
    return true;
}
