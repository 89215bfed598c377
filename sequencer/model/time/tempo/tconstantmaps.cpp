/*
 * Converts between ticks, seconds and bars without a project's event lists. One tempo map divides
 * by a single tempo, the signature map derives everything from one numerator and denominator, and
 * the local tempo map walks a sorted list of points and falls back to its own tempo outside them.
 * Positions count 480 ticks per quarter, so a whole note has 1920. The conversions only read the
 * stored values, while the setters and addTempoPoint change them in place.
 */
#include "sequencer/model/time/tempo/tconstantmaps.h"

#include "sequencer/model/time/tempo/ttemposegment.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kTicksPerQuarter = 480.0;

// A finite position as an int64 (truncated toward zero); false outside the int64 range.
bool positionToTicks(double position, int64& out) {
    // The negated comparison also turns away NaN, for which every comparison is false. The bound
    // lies just below 2^63, so the cast cannot overflow.
    if (!(std::fabs(position) < 9.2233720368547748e18)) return false;
    out = static_cast<int64>(position);
    return true;
}

// Rounds to a thousandth of a tick, which removes small floating-point residues: 959.99996 becomes
// 960.
double roundConstantTicks(double ticks) {
    return std::floor(ticks * 1000.0 + 0.5) / 1000.0;
}

template <class Interface, class Object>
tresult answerMapInterface(Object* object, const TUID& iid, void** obj) {
    // The cast to Interface sets the pointer to that base inside the object, which has more than
    // one base. The caller owns the added reference.
    if (iid == Interface::iid) {
        object->addRef();
        *obj = static_cast<Interface*>(object);
        return kResultOk;
    }
    // The qualified call bypasses virtual dispatch; a plain call would come back to the override
    // that called this helper and never end.
    return object->CmObject::queryInterface(iid, obj);
}

} // namespace

// --- TSingleTempoTrack

TSingleTempoTrack::TSingleTempoTrack(float tempo) : tempo(tempo) {}

TSingleTempoTrack::TSingleTempoTrack(const TSingleTempoTrack& other)
    : CmObject(), TTempoTrack(), tempo(other.tempo) {}

tresult TSingleTempoTrack::queryInterface(const TUID& iid, void** obj) {
    return answerMapInterface<TTempoTrack>(this, iid, obj);
}

float TSingleTempoTrack::getTempoAtPosition(double) {
    return tempo;
}

float TSingleTempoTrack::getTempoAtTime(double) {
    return tempo;
}

// At tempo 120 a quarter lasts 0.5 s, so 1 s gives 2 quarters, or 960 ticks.
double TSingleTempoTrack::timeToPosition(double seconds) {
    return seconds / (60.0 / tempo) * kTicksPerQuarter;
}

double TSingleTempoTrack::positionToTime(double position) {
    return 60.0 / tempo * position / kTicksPerQuarter;
}

// --- TSimpleSignatureTrack

TSimpleSignatureTrack::TSimpleSignatureTrack(int32 numerator, int32 denominator)
    : numerator(numerator), denominator(denominator) {}

TSimpleSignatureTrack::TSimpleSignatureTrack(const TSimpleSignatureTrack& other)
    : CmObject(), TSignatureTrack(), numerator(other.numerator), denominator(other.denominator),
      changed(other.changed) {}

tresult TSimpleSignatureTrack::queryInterface(const TUID& iid, void** obj) {
    return answerMapInterface<TSignatureTrack>(this, iid, obj);
}

// Shares its fallback test with barLengthOf, so both switch to 4/4 lengths together. 6/8 gives a
// beat of 240 and a bar of 1440. A denominator of 0 or above 1920, or a numerator below 1, gives
// 480 here and 1920 there.
int64 TSimpleSignatureTrack::beatLengthOf(int32 numerator, int32 denominator) {
    const int64 beat = denominator == 0 ? 0 : 1920 / int64(denominator);
    const int64 bar = beat * numerator;
    return beat < 1 || bar < 1 ? 480 : beat;
}

int64 TSimpleSignatureTrack::barLengthOf(int32 numerator, int32 denominator) {
    const int64 beat = denominator == 0 ? 0 : 1920 / int64(denominator);
    const int64 bar = beat * numerator;
    return beat < 1 || bar < 1 ? 1920 : bar;
}

int64 TSimpleSignatureTrack::getBeatLength() const {
    return beatLengthOf(numerator, denominator);
}

int64 TSimpleSignatureTrack::getBarLength() const {
    return barLengthOf(numerator, denominator);
}

// With 3/4, position 2000.5 falls in bar 1 (start 1440), beat 1, tick 80.5; bars and beats count
// from 0. The whole-tick value picks bar and beat, while the fraction survives in tick because
// that is taken from the original position. On false, out is left untouched.
bool TSimpleSignatureTrack::getBarInfo(double position, TBarInfo& out) {
    int64 ticks = 0;
    if (numerator < 1 || denominator < 1 || !positionToTicks(position, ticks)) return false;
    const int64 barLength = getBarLength();
    const int64 beatLength = getBeatLength();
    const int64 bar = ticks / barLength;
    const int64 barStart = bar * barLength;
    const int64 beat = (ticks - barStart) / beatLength;
    out.barStart = barStart;
    out.barEnd = barStart + barLength;
    out.bar = bar;
    out.beat = int32(beat);
    out.tick = position - double(barStart + beat * beatLength);
    out.signatureStart = 0;
    out.signatureEnd = 0;
    out.numerator = int16(numerator);
    out.denominator = int16(denominator);
    return true;
}

// The reverse of getBarInfo: bar 1, beat 1 and 80.5 ticks in 3/4 give 1440 + 480 + 80.5 = 2000.5.
// The beat is not limited to the bar, so a larger one runs on into later bars.
double TSimpleSignatureTrack::getBarPosition(int64 bar, int32 beat, double ticks) {
    if (numerator < 1 || denominator < 1) return 0.0;
    return double(bar) * double(getBarLength()) + double(beat) * double(getBeatLength()) + ticks;
}

// The bar is ignored because one signature covers the whole map. Each half is taken on its own,
// and changed is set only when a value really differs.
void TSimpleSignatureTrack::setSignatureAt(int64, int16 newNumerator, int16 newDenominator) {
    if (newNumerator > 0 && newNumerator != numerator) {
        numerator = newNumerator;
        changed = 1;
    }
    if (newDenominator > 0 && newDenominator != denominator) {
        denominator = newDenominator;
        changed = 1;
    }
}

// Mode 1 goes to the bar start, 2 to the next bar, 0 to the nearer one with a tie going up; other
// modes keep the position.
int64 TSimpleSignatureTrack::snapToBar(int64 position, int32 mode, int32 threshold) {
    if (position < 0) return 0;
    const int64 barLength = getBarLength();
    const int64 down = position - position % barLength;
    const int64 up = down + barLength;
    int64 candidate = position;
    if (mode == 1)
        candidate = down;
    else if (mode == 2)
        candidate = up;
    else if (mode == 0)
        candidate = position - down < up - position ? down : up;
    if (candidate == position) return position;
    const int64 distance = candidate > position ? candidate - position : position - candidate;
    // The distance must be strictly below the threshold. In 4/4 with mode 0, position 2000 is 80
    // ticks from 1920: threshold 81 snaps, 80 does not, and 0 or less never does.
    return int64(std::max(threshold, 0)) > distance ? candidate : position;
}

// --- TLocalTempoTrack

TLocalTempoTrack::TLocalTempoTrack() : points(std::make_shared<std::vector<Point>>()) {}

// The copy shares the point list, so a point added through either object shows in both; tempo and
// fixed are separate.
TLocalTempoTrack::TLocalTempoTrack(const TLocalTempoTrack& other)
    : CmObject(), TTempoTrack(), fixed(other.fixed), tempo(other.tempo), points(other.points) {}

tresult TLocalTempoTrack::queryInterface(const TUID& iid, void** obj) {
    return answerMapInterface<TTempoTrack>(this, iid, obj);
}

void TLocalTempoTrack::setLocalTempo(float bpm) {
    // Zero is ignored because the conversions divide by the tempo.
    if (bpm != 0.0f) tempo = bpm;
}

bool TLocalTempoTrack::hasTempoChanges() const {
    return points->size() > 1;
}

bool TLocalTempoTrack::addTempoPoint(const Point& point) {
    if (std::find(points->begin(), points->end(), point) != points->end()) return false;
    // The list must stay ascending in ticks for the conversions to find their stretch. A point at
    // an occupied tick goes behind those already there.
    auto at = std::upper_bound(points->begin(), points->end(), point.ticks,
                               [](double ticks, const Point& p) { return ticks < p.ticks; });
    points->insert(at, point);
    return true;
}

float TLocalTempoTrack::getTempoAtPosition(double) {
    return tempo;
}

float TLocalTempoTrack::getTempoAtTime(double) {
    return tempo;
}

// Lays the line through the tempos of both points, not through their seconds per quarter. Points
// at the same tick give a flat line at p's tempo.
double TLocalTempoTrack::rampCoefficients(const Point& p, const Point& q, double& slope, double& intercept) {
    const double a = secondsPerQuarterToTempo(p.secondsPerQuarter);
    const double b = secondsPerQuarterToTempo(q.secondsPerQuarter);
    const double distance = q.ticks - p.ticks;
    if (distance == 0.0) {
        slope = 0.0;
        intercept = a;
    } else {
        TTempoSegment::rampLine(p.ticks, a, q.ticks, b, slope, intercept);
    }
    return distance;
}

double TLocalTempoTrack::positionToTime(double t) {
    if (fixed || t < 0.0) return 60.0 / tempo * t / kTicksPerQuarter;
    const std::vector<Point>& list = *points;
    for (size_t i = 0; i < list.size(); i++) {
        const Point& q = list[i];
        // Can only be true for the first point, since later ones are reached only when t is at or
        // past them; the local tempo then applies.
        if (t < q.ticks) break;
        const Point* r = i + 1 < list.size() ? &list[i + 1] : nullptr;
        // A position exactly on a point belongs to the stretch that starts there, and of several
        // points at one tick the last counts. The kind of the following point r, not of q, decides
        // how the stretch is run.
        if (r && t >= r->ticks) continue;
        // A ramp without tick distance has no slope; it is read as a jump.
        if (!r || r->kind == 0 || (r->kind == 1 && r->ticks == q.ticks))
            return TTempoSegment::jumpTime(q.ticks, q.seconds, q.secondsPerQuarter, t);
        if (r->kind != 1) return t / kTicksPerQuarter * 120.0;
        double k = 0.0, a0 = 0.0;
        rampCoefficients(q, *r, k, a0);
        return q.seconds + TTempoSegment::rampDuration(k, a0, q.ticks, t);
    }
    return 60.0 / tempo * t / kTicksPerQuarter;
}

// Mirrors positionToTime but searches by the points' stored seconds, which are used as given and
// so must rise along with the ticks.
double TLocalTempoTrack::timeToPosition(double s) {
    if (fixed || s <= 0.0) return s / (60.0 / tempo) * kTicksPerQuarter;
    const std::vector<Point>& list = *points;
    for (size_t i = 0; i < list.size(); i++) {
        const Point& q = list[i];
        if (s < q.seconds) break;
        const Point* r = i + 1 < list.size() ? &list[i + 1] : nullptr;
        if (r && s >= r->seconds) continue;
        // Past the last point its tempo holds on, and the result is returned unrounded, unlike
        // those between two points.
        if (!r) return TTempoSegment::jumpPosition(q.ticks, q.seconds, q.secondsPerQuarter, s);
        double result = 0.0;
        if (r->kind == 0 || (r->kind == 1 && r->ticks == q.ticks)) {
            result = TTempoSegment::jumpPosition(q.ticks, q.seconds, q.secondsPerQuarter, s);
        } else if (r->kind == 1) {
            double k = 0.0, a0 = 0.0;
            rampCoefficients(q, *r, k, a0);
            result = TTempoSegment::rampPosition(k, a0, q.ticks, q.seconds, s);
        } else {
            result = s / 120.0 * kTicksPerQuarter;
        }
        return roundConstantTicks(result);
    }
    return s / (60.0 / tempo) * kTicksPerQuarter;
}
