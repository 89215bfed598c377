#include "sequencer/model/audio/functions/meventsfromregions.h"

#include "sequencer/foundation/containers/cmcontainer.h"
#include "sequencer/model/audio/functions/maudioeventgathering.h"
#include "sequencer/model/audio/maudioevent.h"
#include "sequencer/model/audio/mregionmarker.h"
#include "sequencer/model/edit/commands/mcommandbuilder.h"
#include "sequencer/model/edit/commands/msplitcommand.h"
#include "sequencer/model/edit/context/mcontext.h"
#include "sequencer/model/edit/events/mevent.h"
#include "sequencer/model/project/mroot.h"

#include <vector>

namespace {

// A cut closer than this (seconds) to an edge of the piece is not made.
constexpr double kRegionSplitMargin = 1e-4;

// What the replacement keeps, each with one reference.
class RegionPieces {
public:
    ~RegionPieces() {
        for (MEvent* piece : kept) piece->release();
        if (current) current->release();
    }
    // Splits what is current at seconds; keeps the left or right piece as current and drops the
    // other. False when the split fails (current stays).
    bool cut(MContext* context, double seconds, bool keepLeft, MEvent** other) {
        MEvent* left = nullptr;
        MEvent* right = nullptr;
        if (!source()->split(context, seconds, &left, &right)) return false;
        MEvent* keep = keepLeft ? left : right;
        MEvent* drop = keepLeft ? right : left;
        if (!keep) {
            if (drop) drop->release();
            return false;
        }
        if (other)
            *other = drop;
        else if (drop)
            drop->release();
        setCurrent(keep);
        return true;
    }
    MEvent* source() const { return current ? current : original; }
    void setCurrent(MEvent* piece) {
        if (current) current->release();
        current = piece;
    }
    void keep(MEvent* piece) { kept.push_back(piece); }

    MEvent* original = nullptr;
    MEvent* current = nullptr;
    std::vector<MEvent*> kept;
};

} // namespace

bool replaceEventByRegions(const AudioEventCandidates* rangeFilter, MEvent* event, MContext* context,
                           MCommandBuilder& builder, CmContainer* regions, int32 lane) {
    if (!regions || !event || !context || !event->canEdit() || event->isEditLocked() ||
        isTrackLocked(context))
        return false;
    const bool selected = event->isSelected();
    RegionPieces pieces;
    pieces.original = event;

    // Range edges: the parts outside the range are kept as they are, the part inside is cut up.
    double eS = context->getEventStart(event);
    double eE = context->getEventEnd(event);
    if (rangeFilter && rangeFilter->hasRange()) {
        const double m = rangeFilter->getRangeStart();
        const double n = rangeFilter->getRangeEnd();
        const bool crossesM = eS < m && m < eE;
        const bool crossesN = eS < n && n < eE;
        if (crossesM) {
            MEvent* outside = nullptr;
            if (!pieces.cut(context, m, false, &outside)) return false;
            if (outside) pieces.keep(outside);
            eS = m;
        }
        if (crossesN) {
            MEvent* outside = nullptr;
            if (!pieces.cut(context, n, true, &outside)) return false;
            if (outside) pieces.keep(outside);
            eE = n;
        }
    }
    // The piece the regions cut; the original event when the range did not cut it.
    MEvent* inside = pieces.source();
    if (inside != event) inside->addRef();

    MRoot* root = context->getRoot();
    const double rate = root ? root->getSampleRate() : 0.0;
    const double origin = context->getContentOrigin(inside);
    std::vector<MEvent*> regionPieces;
    for (int32 i = 0; rate > 0.0 && i < regions->count(); ++i) {
        CmObject* object = regions->at(i);
        if (!object || !object->isTypeOf("MRegionMarker")) continue;
        auto* region = static_cast<MRegionMarker*>(object);
        const double o = origin + region->getStart() / rate;
        const double t = origin + (region->getStart() + region->getLength()) / rate;
        if (o >= eE || t <= eS || (o <= eS && t >= eE)) continue;
        RegionPieces cut;
        cut.original = inside;
        if (eS < o && o - eS >= kRegionSplitMargin && !cut.cut(context, o, false, nullptr)) continue;
        if (t < eE && eE - t >= kRegionSplitMargin && !cut.cut(context, t, true, nullptr)) continue;
        MEvent* piece = cut.source();
        if (piece == inside) {
            // Neither edge needed a cut (both lie within the margin): the region keeps a copy of
            // the whole piece.
            CmObject* copy = inside->clone();
            piece = copy && copy->isTypeOf("MEvent") ? static_cast<MEvent*>(copy) : nullptr;
            if (!piece) {
                if (copy) copy->release();
                continue;
            }
        } else {
            cut.current = nullptr;
        }
        if (MAudioEvent* audio = castToMAudioEvent(piece)) audio->setDescription(region->getName());
        regionPieces.push_back(piece);
    }
    if (inside != event) inside->release();
    for (MEvent* piece : regionPieces) pieces.keep(piece);
    if (pieces.kept.empty()) return true;

    auto* split = new MSplitCommand(context->getDataNode(), event, nullptr, nullptr);
    for (MEvent* piece : pieces.kept) {
        if (lane != -1) piece->setVertical(lane);
        piece->setSelected(selected);
        split->addNewEvent(piece);
    }
    // The command took over the pieces' references.
    pieces.kept.clear();
    builder.add(split);
    return true;
}
