// The centre or width of a pair of end values.
#include "sequencer/mixer/engine/levels/ucenterrangevalue.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/messages/fmessage.h"

// Keeps one number in step with a pair of end values, in both directions. A change of an end
// arrives through notify, and followEnds recomputes the number from both. A number set here is
// written out to the ends, while movingEnds blocks the way back. In centre mode the write uses the
// width stored when the edit began, not the ends' present distance.
CMOBJECT_REGISTER(UCenterRangeValue, UFloatDefValue, 0)

UCenterRangeValue::UCenterRangeValue(bool centreMode)
    : UFloatDefValue(centreMode ? 0.f : -1.f, 1.f, centreMode ? 0.5f : 1.f), centreMode(centreMode) {
    value = defaultValue;
}

UCenterRangeValue::UCenterRangeValue(const UCenterRangeValue& other)
    : UFloatDefValue(other), width(other.width), centreMode(other.centreMode) {}

UCenterRangeValue::~UCenterRangeValue() {
    releaseEnds();
}

void UCenterRangeValue::releaseEnds() {
    for (UValue** end : {&first, &second}) {
        if (UValue* old = *end) {
            *end = nullptr;
            old->removeDependent(this);
            old->release();
        }
    }
}

// The new ends are referenced before the old ones are released, so handing in an end already held
// cannot drop its last reference.
void UCenterRangeValue::setEnds(UValue* newFirst, UValue* newSecond) {
    if (newFirst) newFirst->addRef();
    if (newSecond) newSecond->addRef();
    releaseEnds();
    first = newFirst;
    second = newSecond;
    if (first) first->addDependent(this);
    if (second && second != first) second->addDependent(this);
    followEnds();
}

double UCenterRangeValue::valueOfEnds() const {
    const double e1 = first->plugGetNormalized();
    const double e2 = second->plugGetNormalized();
    // Ends at 0.2 and 0.6 give centre 0.4. In width mode they give (0.4 + 1) / 2 = 0.7, which the
    // range -1 .. 1 turns back into 0.4.
    const double position = centreMode ? (e1 + e2) / 2.0 : (e2 - e1 + 1.0) / 2.0;
    return double(min) + (double(max) - double(min)) * position;
}

void UCenterRangeValue::followEnds() {
    if (!first || !second || movingEnds) return;
    if (first->isEditing() || second->isEditing()) return;
    const float result = limitValueFloat(static_cast<float>(valueOfEnds()));
    // The base setter is called on purpose: the override here would write the result back to the
    // ends.
    if (result != value) UFloatDefValue::setValueFloat(result);
}

void UCenterRangeValue::notify(CmObject* sender, int32 message) {
    if (!sender || (sender != first && sender != second)) return;
    if (message == kDestroyed) {
        releaseEnds();
        return;
    }
    if (message == kChanged) followEnds();
}

void UCenterRangeValue::setValueFloat(float x) {
    const float limited = limitValueFloat(x);
    if (limited == value) return;
    value = limited;
    if (first && second) {
        movingEnds = true;
        const double e1 = first->plugGetNormalized();
        const double e2 = second->plugGetNormalized();
        if (centreMode) {
            // With a stored width of 0.4, centre 0.5 puts the ends at 0.3 and 0.7.
            first->plugSetNormalizedWith(static_cast<float>(value - width / 2.0), true);
            second->plugSetNormalizedWith(static_cast<float>(value + width / 2.0), true);
        } else {
            // Half the missing width goes to each end, so their middle stays. Ends 0.2 and 0.6
            // with a new width of 0.6 give f = 0.1, hence 0.1 and 0.7.
            const double f = (double(value) - (e2 - e1)) / 2.0;
            if (f != 0.0) {
                first->plugSetNormalizedWith(static_cast<float>(e1 - f), true);
                second->plugSetNormalizedWith(static_cast<float>(e2 + f), true);
            }
        }
        movingEnds = false;
    }
    notifyChanged(kChanged);
}

void UCenterRangeValue::rememberWidth() {
    if (first && second) width = second->plugGetNormalized() - first->plugGetNormalized();
}

void UCenterRangeValue::beginEdit() {
    if (first && !first->isEditing()) first->beginEdit();
    if (second && !second->isEditing()) second->beginEdit();
    rememberWidth();
    UFloatDefValue::beginEdit();
}

void UCenterRangeValue::endEdit(bool flag) {
    if (first) first->endEdit(flag);
    if (second) second->endEdit(flag);
    UFloatDefValue::endEdit(flag);
}

int32 UCenterRangeValue::handleMessage(FMessage* message) {
    if (message && message->isMessage("FirstEntrance")) {
        rememberWidth();
        return 1;
    }
    return UFloatDefValue::handleMessage(message);
}
