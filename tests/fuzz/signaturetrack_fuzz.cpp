// The time-signature track read from outside: the binary form (`MSignatureTrackEvent::load`,
// straight on the stream in the first layout, or through the archive's object records in the
// current one) and the attribute form (`restoreAttributes` from an XML tree document whose
// "Signature Track" object holds the object list "SignatureEvent", as project files in XML
// form hold it). The first input byte chooses: bit 0 the object records, bit 1 the attribute
// form. Whatever was read must leave signatures from bar 0 in strictly ascending bars
// whose conversions answer finite, ordered results; the track is then written and read again.
// A track read from the binary form is then edited in a project: its bars are measured, copied
// and pasted over themselves, and processed with the signatures it holds (forged ones such as a
// denominator 0 included), each edit undone and redone; the track keeps its shape throughout.
#include "sequencer/base/values/cmrational.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/archives/fxmlrootarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/model/edit/commands/mcommandbuilder.h"
#include "sequencer/model/edit/context/mcontext.h"
#include "sequencer/model/edit/context/mrange.h"
#include "sequencer/model/edit/nodes/mlistaccessor.h"
#include "sequencer/model/edit/nodes/mlistnode.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtransfertrack.h"
#include "sequencer/model/time/signature/mbarrange.h"
#include "sequencer/model/time/signature/msignatureedithandler.h"
#include "sequencer/model/time/signature/msignaturetrackevent.h"
#include "sequencer/model/time/signature/msignaturetracknode.h"
#include "sequencer/model/time/signature/mtimesignatureevent.h"
#include "sequencer/model/time/tempo/ttempotrack.h"
#include "sequencer/ui/commands/gactionprocessor.h"
#include "tests/fuzz/fuzzsupport.h"

#include <cmath>

namespace {

void check(bool condition) {
    if (!condition) __builtin_trap();
}

void exercise(MSignatureTrackEvent& track) {
    MSignatureTrackNode* node = track.getSignatureNode();
    check(node && node->getEventCount() > 0);
    {
        // From bar 0, bars ascend and are never shared, and only bar 0 carries its mark.
        MListAccessor reader(node, MAccessor::kRead);
        int64 previous = -1;
        while (MEvent* event = reader.next()) {
            check(event->isTypeOf("MTimeSignatureEvent") && event->getParentNode() == node);
            auto* signature = static_cast<MTimeSignatureEvent*>(event);
            check(previous < 0 ? signature->getBar() == 0 : signature->getBar() > previous);
            check(((signature->getFlags() & MTimeSignatureEvent::kBarZero) != 0) ==
                  (signature->getBar() == 0));
            previous = signature->getBar();
        }
    }
    const double positions[] = {-1e15, -3000.5, -1.0, 0.0, 479.99999995, 4800.0, 2147483647.0, 1e15, 9e18};
    for (double position : positions) {
        TBarInfo info;
        if (!track.getBarInfo(position, info)) continue;
        check(std::isfinite(info.tick));
        check(info.barEnd > info.barStart);
        check(info.beat >= 0);
        TBarInfo32 narrow;
        track.getBarInfo32(position, narrow);
        check(!std::isnan(track.getBarPosition(info.bar, info.beat, info.tick)));
        check(track.snapToBar(int64(position), 0, 100) >= 0);
        check(track.snapToBar(int64(position), 2, -5) >= 0);
    }
}

void roundTrip(MSignatureTrackEvent& track) {
    FMemoryStream saved;
    bool written = false;
    {
        CmBinaryArchive writer(&saved, true);
        written = writer.writeObject(&track);
    }
    if (written) {
        saved.rewind();
        CmBinaryArchive reader(&saved, false);
        CmObject* again = reader.readObject("MSignatureTrackEvent");
        check(again != nullptr);
        exercise(*static_cast<MSignatureTrackEvent*>(again));
        again->release();
    }
    auto* stored = new FAttributes;
    track.storeAttributes(*stored);
    auto* back = new MSignatureTrackEvent;
    back->restoreAttributes(*stored);
    stored->release();
    exercise(*back);
    back->release();
}

void editBars(MSignatureTrackEvent& track) {
    {
        MBarSource source(track.getSignatureNode());
        CmRational length;
        if (barsLength(source, 0, 4, length)) check(length.getDenominator() > 0 && length.getNumerator() > 0);
    }
    auto* root = new MRoot(static_cast<IProjectDocument*>(nullptr));
    root->setUpdatesSuspended(false);
    auto* trackList = new MListNode(u"Tracks");
    root->setDataNode(trackList);
    root->setLength(60.0);
    root->setSignatureTrack(&track);
    GActionProcessor* history = root->getActionProcessor();
    auto* rootContext = new MContext(root);
    auto* context = new MContext(rootContext, &track);
    auto seconds = [&](int64 bar) {
        return root->getTempoTrack()->positionToTime(track.getBarPosition(bar, 0, 0.0));
    };
    auto undoRedo = [&] {
        exercise(track);
        if (history->undo()) {
            exercise(track);
            history->redo();
            exercise(track);
        }
    };

    MSignatureEditHandler* handler = MSignatureEditHandler::instance();
    if (MTransferTrack* copy =
            handler->copyRange(context, seconds(0), seconds(2) - seconds(0), 0, 0, nullptr)) {
        for (int32 flags : {0, int32(MEventHandler::kPasteInsertTime)}) {
            MCommandBuilder builder(root);
            if (handler->pasteEvents(&builder, context, copy, MRange(seconds(1), seconds(2)), flags, 0,
                                     nullptr) &&
                builder.commit(u"Paste"))
                undoRedo();
        }
        copy->release();
    }
    TBarInfo first;
    if (track.getBarInfo(0.0, first)) {
        for (int32 operation = 0; operation < 4; operation++) {
            if (track.processBars(2, 2, operation, first.numerator, first.denominator)) undoRedo();
            if (track.processBars(1, 1, operation, 3, 0)) undoRedo();
        }
    }
    context->release();
    rootContext->release();
    history->clear();
    root->setSignatureTrack(nullptr);
    root->setDataNode(nullptr);
    trackList->release();
    root->release();
}

void readBinary(FMemoryStream& input, bool records) {
    MSignatureTrackEvent* track = nullptr;
    {
        CmBinaryArchive reader(&input, false);
        if (records) {
            CmObject* object = reader.readObject("MSignatureTrackEvent");
            if (!object) return;
            track = static_cast<MSignatureTrackEvent*>(object);
        } else {
            track = new MSignatureTrackEvent;
            track->load(reader);
        }
    }
    exercise(*track);
    roundTrip(*track);
    editBars(*track);
    track->release();
}

void readAttributes(FMemoryStream& input) {
    auto* tree = new FAttributes;
    {
        FXmlRootArchive reader(&input, 0);
        reader.readTree("Project", tree);
    }
    if (FAttributes* own = tree->getObjectAttributes("Signature Track")) {
        // Reading the list makes the instances it names, and an instance of an unknown class
        // lets its attributes go, which may be this very set (a list naming its own holder's
        // id): the set is held while the track reads it.
        own->addRef();
        auto* track = new MSignatureTrackEvent;
        track->restoreAttributes(*own);
        exercise(*track);
        roundTrip(*track);
        track->release();
        own->release();
    }
    // The track the archive made and restored by itself, when the document names one.
    if (CmObject* object = tree->getObject("Signature Track", "MSignatureTrackEvent")) {
        exercise(*static_cast<MSignatureTrackEvent*>(object));
        object->release();
    }
    tree->release();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t choice = data[0];
    FMemoryStream input;
    fuzz::fill(input, data + 1, size - 1);
    if (choice & 2)
        readAttributes(input);
    else
        readBinary(input, (choice & 1) != 0);
    return 0;
}
