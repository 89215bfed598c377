// The bar processing of the signature track: insert, delete, replace and reinterpret whole bars
// of a project, and the switch of musically placed tracks to seconds and back around a
// reinterpret.
#include "sequencer/model/time/signature/msignaturetrackevent.h"

#include "sequencer/base/strings/ftranslatedstring.h"
#include "sequencer/base/strings/wideliteralcache.h"
#include "sequencer/foundation/attributes/fattributevalue.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/model/edit/commands/mcommandbuilder.h"
#include "sequencer/model/edit/commands/mmacrocommand.h"
#include "sequencer/model/edit/commands/mmovecommand.h"
#include "sequencer/model/edit/commands/mpropertycommands.h"
#include "sequencer/model/edit/commands/mstructurecommands.h"
#include "sequencer/model/edit/context/mcontext.h"
#include "sequencer/model/edit/context/mrangevisitor.h"
#include "sequencer/model/edit/events/meventattributes.h"
#include "sequencer/model/edit/nodes/mlistaccessor.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtrackwalk.h"
#include "sequencer/model/time/conversion/ttimedomain.h"
#include "sequencer/model/time/signature/mbarrange.h"
#include "sequencer/model/time/signature/msignaturecommands.h"
#include "sequencer/model/time/signature/msignaturetracknode.h"
#include "sequencer/model/time/signature/mtimesignatureevent.h"
#include "sequencer/model/time/tempo/mtempotrackevent.h"
#include "sequencer/model/time/tempo/mtempotracknode.h"
#include "sequencer/model/time/tempo/tconstantmaps.h"
#include "sequencer/model/time/tempo/ttempotrack.h"
#include "sequencer/model/time/transport/itransportdevice.h"

#include <cmath>
#include <vector>

namespace {

FTranslatedString kInsertBarsTitle = {WideLiteralCache::instance()->wideString("Insert Bars"), nullptr};
FTranslatedString kDeleteBarsTitle = {WideLiteralCache::instance()->wideString("Delete Bars"), nullptr};
FTranslatedString kReplaceBarsTitle = {WideLiteralCache::instance()->wideString("Replace Bars"), nullptr};
FTranslatedString kReinterpretBarsTitle = {WideLiteralCache::instance()->wideString("Reinterpret Bars"),
                                           nullptr};

// Set on a track while reinterpret holds it in seconds.
constexpr int32 kDomainChanged = MSignatureTrackEvent::kSwitchedToSecondsId;
// Update flag of the tempo node after its events were rewritten.
constexpr uint32 kTempoNodeRebuilt = 0x10;

int32 barOffset() {
    ITransportDevice* device = ITransportDevice::getDevice();
    return device ? device->getBarOffset() : 0;
}

// Project seconds of a tick position through the root's tempo map (120 per minute without one).
double rootTicksToSeconds(MRoot* root, double ticks) {
    TTempoTrack* tempo = root ? root->getTempoTrack() : nullptr;
    return tempo ? tempo->positionToTime(ticks) : ticks / 960.0;
}

// The musical domain of the root's maps.
TTimeDomain musicalDomainOf(MRoot* root) {
    return TTimeDomain(root->getTempoTrack(), root->getSignatureTrack(), TTimeDomain::kMusicalTicks);
}

// Switches the tracks of the walk between the musical domain and seconds through the event
// base's domain change, each placed by the context the walk hands over, so that their nested
// content (parts, the tracks inside folders) moves with them and keeps its place in time. Tracks
// inside content that already moved are marked but not converted again; the tempo and signature
// tracks stay as they are.
class TrackDomainSwitcher : public MTrackVisitor {
public:
    TrackDomainSwitcher(MMacroCommand* macro, MRoot* root, const TTimeDomain& musical, bool toLinear)
        : macro(macro), root(root), musical(musical), toLinear(toLinear) {
        visited.setOwnership(CmContainer::kSharing);
    }

    int32 visit(MEvent* event, MContext* context) override {
        if (event && event->isTrack()) switchTrack(static_cast<MTrackEvent*>(event), context);
        return kDescend;
    }

    void switchTrack(MTrackEvent* track, MContext* context) {
        if (!track || met(track)) return;
        switched.push_back(track);
        if (track->isTypeOf("MTempoTrackEvent", true) || track->isTypeOf("MSignatureTrackEvent", true))
            return;
        if (toLinear) {
            const TTimeDomain& domain = track->getTimeDomain();
            if (!domain.isMusical() || !domain.isSameAs(musical)) {
                // A mark stored by an earlier switch that never came back must not bring this
                // track into musical time on the way back.
                track->removeAttribute(kDomainChanged);
                return;
            }
            track->setAttributeInt(kDomainChanged, 1);
        } else {
            FIntIDAttribute* mark = track->findAttribute(kDomainChanged);
            if (!mark || mark->getInt() != 1) return;
            track->removeAttribute(kDomainChanged);
        }
        MDataNode* holder = track->getParentNode();
        if (holder && visited.containsIdentical(holder)) return;
        MContext placing(root);
        track->changeTimeDomain(context ? context : &placing, macro, toLinear ? seconds : musical, &visited);
    }

    bool met(MTrackEvent* track) const {
        for (MTrackEvent* t : switched)
            if (t == track) return true;
        return false;
    }

private:
    MMacroCommand* macro;
    MRoot* root;
    TTimeDomain musical;
    TTimeDomain seconds;
    bool toLinear;
    CmArray visited;
    std::vector<MTrackEvent*> switched;
};

// Takes the mark of the switch to seconds off every track: when a reinterpret cannot run, no way
// back follows, and a mark left behind would be stored with the project and bring a track that
// is later put into seconds back into musical time at the next reinterpret.
class DomainMarkClearer : public MTrackVisitor {
public:
    int32 visit(MEvent* event, MContext*) override {
        if (event && event->isTrack()) event->removeAttribute(kDomainChanged);
        return kDescend;
    }
};

void clearDomainMarks(MRoot* root) {
    DomainMarkClearer clearer;
    if (root->getDataNode()) walkTracks(root->getDataNode(), nullptr, clearer);
    if (MEvent* markers = root->getMarkerTrack()) markers->removeAttribute(kDomainChanged);
}

} // namespace

bool MSignatureTrackEvent::processBars(int32 shownFirstBar, int32 count, int32 operation, int32 numerator,
                                       int32 denominator) {
    if (operation < kInsertBars || operation > kReinterpretBars) return false;
    MRoot* root = getRoot();
    if (!root || count < 1) return false;
    const int64 first = int64(shownFirstBar) - 1 - barOffset();
    const int64 end = first + count;
    // The bar range holds 32-bit bar numbers.
    if (first < 0 || end > INT32_MAX) return false;
    // A signature holds 16-bit numbers.
    if (numerator < INT16_MIN || numerator > INT16_MAX || denominator < INT16_MIN || denominator > INT16_MAX)
        return false;
    // The asked bars' length by the track's own rule, so a signature without a usable
    // denominator counts as 1/1 and nothing divides by zero.
    const int64 askedBar = TSimpleSignatureTrack::barLengthOf(int16(numerator), int16(denominator));
    const double g = getBarPosition(first, 0, 0.0);
    const double o = g + double(count) * double(askedBar);
    const double u = getBarPosition(end, 0, 0.0);
    const double tg = rootTicksToSeconds(root, g);
    const double to = rootTicksToSeconds(root, o);
    const double tu = rootTicksToSeconds(root, u);
    if (!std::isfinite(tg) || !std::isfinite(to) || !std::isfinite(tu)) return false;

    MCommandBuilder builder(root);
    auto* bars = new MBarRange(int32(first), int32(end), numerator, denominator, MBarRange::kInsert);
    bool done = false;
    switch (operation) {
    case kInsertBars: {
        MInsertTimeVisitor visitor(&builder, tg, to - tg, false, true, bars);
        applyRangeVisitor(root, visitor, true);
        done = builder.commit(FTranslatedString::get(kInsertBarsTitle));
        break;
    }
    case kDeleteBars: {
        bars->mode = MBarRange::kDelete;
        MCutTimeVisitor visitor(&builder, tg, tu - tg, false, false, bars);
        applyRangeVisitor(root, visitor, true);
        done = builder.commit(FTranslatedString::get(kDeleteBarsTitle));
        break;
    }
    case kReplaceBars: {
        bars->mode = MBarRange::kReplace;
        if (u <= o) {
            MInsertTimeVisitor visitor(&builder, tu, to - tu, false, true, bars);
            applyRangeVisitor(root, visitor, true);
        } else {
            MCutTimeVisitor visitor(&builder, to, tu - to, false, false, bars);
            applyRangeVisitor(root, visitor, true);
        }
        done = builder.commit(FTranslatedString::get(kReplaceBarsTitle));
        break;
    }
    case kReinterpretBars: {
        MContext context(root);
        MMacroCommand* toLinear = switchTimeDomains(root, &context, true);
        builder.add(toLinear);
        reinterpretBars(root, &context, &builder, first, end, numerator, denominator);
        // The way back can only be built once the tempo map holds the new tempos: the steps run
        // now, the way back is built and run, and all of it becomes one undo step, so that undo
        // and redo pass through the same three stages.
        MMacroCommand* macro = builder.getMacro();
        macro->addRef();
        if (MCommand::execute(macro)) {
            if (auto* tempo = static_cast<MTempoTrackEvent*>(root->getTempoTrackEvent())) {
                if (MDataNode* node = tempo->getDataNode()) node->setDirty(kTempoNodeRebuilt);
                tempo->updateEventTimes();
                tempo->publishSnapshot();
            }
            MMacroCommand* back = switchTimeDomains(root, &context, false);
            MCommand::execute(back);
            macro->add(back);
            MCommand::performAsDone(macro, FTranslatedString::get(kReinterpretBarsTitle), root);
            done = true;
        } else {
            MCommand::unexecute(macro);
            clearDomainMarks(root);
        }
        macro->release();
        break;
    }
    }
    bars->release();
    return done;
}

bool MSignatureTrackEvent::reinterpretBars(MRoot* root, MContext*, MCommandBuilder* builder, int64 first,
                                           int64 end, int32 numerator, int32 denominator) {
    MSignatureTrackNode* node = getSignatureNode();
    if (!node || !builder) return true;
    std::vector<MTimeSignatureEvent*> signatures;
    {
        MListAccessor reader(node, MAccessor::kUnlocked);
        while (MEvent* event = reader.next()) signatures.push_back(static_cast<MTimeSignatureEvent*>(event));
    }
    auto startingAt = [&](int64 bar) -> MTimeSignatureEvent* {
        for (MTimeSignatureEvent* s : signatures)
            if (s->getBar() == bar) return s;
        return nullptr;
    };
    const int64 askedBar = TSimpleSignatureTrack::barLengthOf(int16(numerator), int16(denominator));
    const double positionM = getBarPosition(end, 0, 0.0);
    TBarInfo im;
    const bool haveM = getBarInfo(positionM, im);
    double shift = 0.0;
    for (int64 k = first; k < end; k++) {
        TBarInfo info;
        if (!getBarInfo(getBarPosition(k, 0, 0.0), info)) continue;
        shift += double(askedBar - TSimpleSignatureTrack::barLengthOf(info.numerator, info.denominator));
        MTimeSignatureEvent* at = startingAt(k);
        if (k == first) {
            if (at)
                builder->add(new MTimeSignatureCommand(at, node, int16(numerator), int16(denominator)));
            else
                builder->add(new MInsertCommand(
                    new MTimeSignatureEvent(k, int16(numerator), int16(denominator)), node));
        } else if (at) {
            builder->add(new MRemoveCommand(at, node));
        }
    }
    // The bars after the reinterpreted ones keep the signature they had.
    if (first < end && haveM && double(im.signatureStart) != std::trunc(positionM))
        builder->add(new MInsertCommand(new MTimeSignatureEvent(end, im.numerator, im.denominator), node));
    if (shift != 0.0 && root) {
        MTrackEvent* tempo = root->getTempoTrackEvent();
        if (tempo && tempo->isTypeOf("MTempoTrackEvent", true))
            static_cast<MTempoTrackEvent*>(tempo)->adaptTempoToSignature(builder, first, end, numerator,
                                                                         denominator, shift);
    }
    return true;
}

MMacroCommand* MSignatureTrackEvent::switchTimeDomains(MRoot* root, MContext* context, bool toLinear) {
    auto* macro = new MMacroCommand;
    if (!root || !root->getDataNode()) return macro;
    TrackDomainSwitcher switcher(macro, root, musicalDomainOf(root), toLinear);
    walkTracks(root->getDataNode(), context, switcher);
    // The marker track is a track of the project also while the track list does not show it.
    if (auto* markers = root->getMarkerTrack(); markers && markers->isTrack())
        switcher.switchTrack(static_cast<MTrackEvent*>(markers), context);
    return macro;
}
