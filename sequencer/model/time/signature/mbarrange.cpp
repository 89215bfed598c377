/*
 * Sums the musical length of a run of bars from time signatures. A source gathers signature
 * pointers once, from a node, a linked list or a vector, and hands them out through a cursor. The
 * length calculation walks that cursor, clips each signature's stretch to the asked bars and adds
 * the pieces as an exact fraction, so no rounding builds up. The walk moves the cursor the source
 * carries, so a source can serve one walk at a time.
 */
#include "sequencer/model/time/signature/mbarrange.h"

#include "sequencer/base/containers/cmidlinkedlist.h"
#include "sequencer/base/values/cmrational.h"
#include "sequencer/model/edit/nodes/mlistaccessor.h"
#include "sequencer/model/time/signature/msignaturetracknode.h"
#include "sequencer/model/time/signature/mtimesignatureevent.h"

#include <numeric>

namespace {

MTimeSignatureEvent* asSignature(CmIDLink* link) {
    CmObject* object = castToCmObject(link);
    return object && object->isTypeOf("MTimeSignatureEvent", true) ? static_cast<MTimeSignatureEvent*>(object)
                                                                   : nullptr;
}

// A reduced fraction of whole notes; false when a sum or product leaves the int64 range.
struct Fraction {
    int64 numerator = 0;
    int64 denominator = 1;

    // The members are written last, so a failed call leaves the sum as it was. Adding 3 bars of
    // 1440 ticks to 1/1: 4320 ticks reduce to 9/4, the common denominator is 4, and 4/4 + 9/4
    // gives 13/4.
    bool addBars(int64 count, int64 barTicks) {
        // count bars of barTicks / 1920 whole notes.
        int64 ticks = 0;
        if (__builtin_mul_overflow(count, barTicks, &ticks)) return false;
        const int64 g = std::gcd(ticks, int64(1920));
        const int64 n = ticks / g;
        const int64 d = 1920 / g;
        // Both denominators divide 1920, so their least common multiple does too and cannot
        // overflow.
        const int64 common = std::lcm(denominator, d);
        int64 left = 0;
        int64 right = 0;
        int64 sum = 0;
        if (__builtin_mul_overflow(numerator, common / denominator, &left) ||
            __builtin_mul_overflow(n, common / d, &right) || __builtin_add_overflow(left, right, &sum))
            return false;
        const int64 r = std::gcd(sum, common);
        numerator = r ? sum / r : 0;
        denominator = r ? common / r : 1;
        return true;
    }
};

} // namespace

MBarRange* castToMBarRange(FObject* object) {
    return object && object->isTypeOf("MBarRange", true) ? static_cast<MBarRange*>(object) : nullptr;
}

MBarSource::MBarSource(MSignatureTrackNode* node, bool unlocked) {
    if (!node) return;
    MListAccessor reader(node, unlocked ? MAccessor::kUnlocked : MAccessor::kRead);
    while (MEvent* event = reader.next())
        if (event->isTypeOf("MTimeSignatureEvent", true))
            events.push_back(static_cast<MTimeSignatureEvent*>(event));
}

MBarSource::MBarSource(const CmIDLinkedList& list) {
    for (CmIDLink* link = list.getHead(); link; link = link->getNext())
        if (MTimeSignatureEvent* event = asSignature(link)) events.push_back(event);
}

MBarSource::MBarSource(std::vector<MTimeSignatureEvent*> given) {
    for (MTimeSignatureEvent* event : given)
        if (event) events.push_back(event);
}

MTimeSignatureEvent* MBarSource::next() {
    return cursor < events.size() ? events[cursor++] : nullptr;
}

MTimeSignatureEvent* MBarSource::peek() const {
    return cursor < events.size() ? events[cursor] : nullptr;
}

bool barsLength(MBarSource& source, int64 first, int64 end, CmRational& out) {
    out.set(0, 1);
    if (end <= first || end - first < 1) return false;
    Fraction sum;
    int64 remaining = end - first;
    source.rewind();
    bool ok = true;
    while (remaining > 0) {
        MTimeSignatureEvent* e = source.next();
        if (!e) {
            ok = false;
            break;
        }
        MTimeSignatureEvent* f = source.peek();
        // The last signature has no follower and so takes all bars still open.
        int64 count = remaining;
        if (f) {
            // With signatures at bars 0 and 4 and the run 2 to 6, the first gives bars 2 and 3 and
            // the second the remaining two. A signature that ends before the run counts 0 bars and
            // is passed over.
            const int64 from = std::max(e->getBar(), first);
            const int64 to = std::min(f->getBar(), end);
            count = to > from ? to - from : 0;
        }
        if (count > 0 && !sum.addBars(count, e->getBarLength())) {
            ok = false;
            break;
        }
        remaining -= count;
    }
    source.rewind();
    if (!ok || remaining != 0) return false;
    out.set(sum.numerator, sum.denominator);
    return true;
}
