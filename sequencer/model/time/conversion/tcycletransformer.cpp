/*
 * Decides from the transport's locators, mode and position whether playback repeats a range or
 * jumps over one, and converts eternal times and spans to project time accordingly. `update`
 * gathers the transport's values, `updateFrom` turns them into a new Fold and publishes it, and
 * the conversions read the published one inside an `FReadSection`. A conversion works with the
 * same Fold from start to end, so an update in between cannot mix old and new locators.
 * `changeCount` tells others that the mode or the folded range has become a different one.
 */
#include "sequencer/model/time/conversion/tcycletransformer.h"

#include "sequencer/model/time/transport/itransport.h"
#include "sequencer/model/time/transport/tgtransport.h"
#include "sequencer/model/time/transport/trecorderpreload.h"

#include <cmath>

namespace {

// Locators closer than this do not fold.
constexpr double kShortestRange = 0.05;
// A position this close to a wrap reports the cycle end.
constexpr double kWrapTolerance = 1e-6;

// Pieces a split may still append before it stops: d − C must move for the loop to end, and
// at magnitudes where it no longer does the span cannot be folded.
bool makesProgress(double d, double length) {
    // At d = 1e17 neighbouring doubles lie 16 apart, so d − 1 rounds back to d and the answer is
    // false.
    return d - length < d;
}

} // namespace

TCycleTransformer::TCycleTransformer() : fold(new Fold) {}

TCycleTransformer::TCycleTransformer(const TCycleTransformer& other)
    : CmObject(), ITimeTransformer(), changeCount(other.changeCount.load(std::memory_order_acquire)) {
    // Another thread may replace the source's fold meanwhile; the section keeps the record alive
    // until it is duplicated.
    FReadSection section;
    const Fold* source = other.fold.get();
    fold.publish(source ? new Fold(*source) : new Fold);
}

TCycleTransformer::~TCycleTransformer() = default;

tresult TCycleTransformer::queryInterface(const TUID& iid, void** obj) {
    if (iid == ITimeTransformer::iid) {
        // This reference belongs to the caller. The cast matters because the interface is the
        // second base and has its own address inside the object.
        addRef();
        *obj = static_cast<ITimeTransformer*>(this);
        return kResultOk;
    }
    return CmObject::queryInterface(iid, obj);
}

void TCycleTransformer::update(bool flag) {
    TGTransport* transport = TGTransport::getTransport();
    if (!transport) return;
    Input input;
    input.left = transport->getLeftLocator();
    input.right = transport->getRightLocator();
    input.eternal = transport->getEternalTime();
    input.position = transport->getPositionSeconds();
    input.cycleEnabled = transport->isCycleEnabled();
    input.transportMode = transport->getMode();
    updateFrom(input, flag);
}

void TCycleTransformer::updateFrom(const Input& input, bool flag) {
    lock.lockWrite();
    const double left = input.left.convertTo(gSecondsDomain);
    const double right = input.right.convertTo(gSecondsDomain);
    const double range = right - left;
    int32 mode = kNoFolding;
    // Locators at 4.00 and 4.03 s lie 0.03 apart, below 0.05, and so give no folding.
    if (input.cycleEnabled && input.transportMode != ITransport::Offline &&
        std::fabs(range) >= kShortestRange) {
        if (range < 0.0) {
            mode = kSkip;
        } else if (input.position < right) {
            // Cycling needs a position before the right locator; from there on kNoFolding stays
            // and playback runs past the range.
            mode = kCycle;
            double preload = 0.0;
            // With position 10, preload 2 and right locator 11, 11 < 12 holds and the cycle is not
            // folded.
            if (flag && input.transportMode == ITransport::External &&
                TRecorderPreload::getPreloadTime(preload) && right < input.position + preload)
                mode = kNoFolding;
        }
    }

    int32 previousMode = kNoFolding;
    bool changed = true;
    {
        FReadSection section;
        if (const Fold* previous = fold.get()) {
            previousMode = previous->mode;
            changed = !(input.left == previous->left) || !(input.right == previous->right);
        }
    }
    // Filled in completely before `publish`: from then on readers use the record without a lock,
    // so it must not be written again.
    auto* next = new Fold;
    next->mode = mode;
    next->left = input.left;
    next->right = input.right;
    next->playStart = input.position;
    next->offset = input.eternal - input.position;
    fold.publish(next);
    // A new offset or play start alone does not raise the counter, nor do moved locators while
    // nothing is folded.
    if ((changed && mode != kNoFolding) || mode != previousMode)
        changeCount.fetch_add(1, std::memory_order_acq_rel);
    lock.unlockWrite();
}

int32 TCycleTransformer::getMode() const {
    FReadSection section;
    const Fold* current = fold.get();
    return current ? current->mode : kNoFolding;
}

double TCycleTransformer::toProject(double eternal, const TTimeDomain& domain) {
    FReadSection section;
    const Fold* current = fold.get();
    if (!current) return eternal;
    double x = eternal - TTime(gSecondsDomain, current->offset).convertTo(domain);
    if (current->mode == kCycle) {
        const double left = current->left.convertTo(domain);
        const double right = current->right.convertTo(domain);
        if (x >= right && right > left) {
            // With locators 2 and 6, x = 11 gives fmod(9, 4) = 1 and so 3. x = 10 gives 0 and is
            // reported as 6, the cycle end, whereas `split` starts a piece there at 2.
            const double r = std::fmod(x - left, right - left);
            x = (r == 0.0 || std::fabs(r) < kWrapTolerance) ? right : left + r;
        }
    } else if (current->mode == kSkip) {
        const double left = current->left.convertTo(domain);
        const double right = current->right.convertTo(domain);
        const double playStart = TTime(gSecondsDomain, current->playStart).convertTo(domain);
        // The range is negative here, so this moves x forward: right 4 and left 10 turn 5 into 11.
        // Playback started at or behind the right locator does not jump.
        if (x >= right && playStart < right) x -= right - left;
    }
    if (domain.type == TTimeDomain::kSamples) x = std::floor(x + 0.5);
    return x;
}

bool TCycleTransformer::split(double start, double end, const TTimeDomain& domain, TTimePieceList& pieces) {
    FReadSection section;
    const Fold* current = fold.get();
    if (!current) return false;
    const double n = end - start;
    double c = TTime(gSecondsDomain, current->offset).convertTo(domain);
    // From here on f and d bound the span in unfolded project time. The steps below keep s + c
    // equal to the eternal time at which a piece starts.
    const double f = start - c;
    double d = f + n;
    if (current->mode == kNoFolding) return pieces.add({f, d, c, 0.0, 0});

    const double left = current->left.convertTo(domain);
    const double right = current->right.convertTo(domain);
    const double length = right - left;
    double s = f;
    if (current->mode == kCycle) {
        if (!(length > 0.0)) return false;
        if (f >= right) {
            // A span starting at 11 with locators 2 and 6 begins at s = 3, and c grows by the 8
            // taken off.
            s = std::fmod(f - left, length) + left;
            c = c + f - s;
            d = s + n;
        }
        // Locators 2 and 6, f = 5, n = 9 and c = 0 give 5 to 6 with offset 0, 2 to 6 with offset
        // 4, and 2 to 6 with offset 8. If a later piece is refused, those already added stay in
        // the list.
        while (d > right) {
            if (!makesProgress(d, length)) return false;
            const int32 flags = TTimePiece::kEndsAtJump | (s == left ? TTimePiece::kStartsAtJump : 0);
            if (!pieces.add({s, right, c, right, flags})) return false;
            d -= length;
            c += length;
            s = left;
        }
        const int32 flags =
            (s == left ? TTimePiece::kStartsAtJump : 0) | (d == right ? TTimePiece::kEndsAtJump : 0);
        return pieces.add({s, d, c, right, flags});
    }

    // Skip: the right locator lies before the left one, and playback jumps from it to the left.
    const double playStart = TTime(gSecondsDomain, current->playStart).convertTo(domain);
    if (f >= right) {
        if (right > playStart) {
            s = f - length;
            d = s + n;
            c += length;
        }
    } else if (d > right) {
        if (!pieces.add({f, right, c, right, TTimePiece::kEndsAtJump})) return false;
        s = left;
        // What is left of the span after the right locator continues at the left one. Right 4,
        // left 10, f = 3 and n = 3 give 3 to 4, then 10 to 12 with c lowered by 6.
        d = left + n - (right - f);
        c += length;
    }
    const int32 flags =
        (s == left ? TTimePiece::kStartsAtJump : 0) | (d == right ? TTimePiece::kEndsAtJump : 0);
    return pieces.add({s, d, c, 0.0, flags});
}
