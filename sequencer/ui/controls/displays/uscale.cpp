/*
 * Maps item numbers to positions and back under a zoom factor. Items keep unzoomed sizes; their
 * running ends are a cache, rebuilt on demand while kEndsValid is down, and the factor is applied
 * to the finished sum. The factor lives in a zoom value that also has an integer face, and its
 * changes come back through notify() and go on to the scale's own dependents. Copies share that
 * zoom value.
 */
#include "sequencer/ui/controls/displays/uscale.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/messages/fmessage.h"

#include <algorithm>
#include <cmath>
#include <limits>

CMOBJECT_REGISTER(UZoomValue, UIntValue, 0)
CMOBJECT_REGISTER(UScale, CmObject, 0)

namespace {

int32 clampToInt32(int64 x) {
    constexpr int64 low = std::numeric_limits<int32>::min();
    constexpr int64 high = std::numeric_limits<int32>::max();
    return static_cast<int32>(x < low ? low : x > high ? high : x);
}

int32 clampToInt32(double x) {
    // NaN is unequal to itself. It and the limits are dealt with first, because casting a double
    // that int32 cannot hold is undefined.
    if (!(x == x)) return 0;
    if (x <= double(std::numeric_limits<int32>::min())) return std::numeric_limits<int32>::min();
    if (x >= double(std::numeric_limits<int32>::max())) return std::numeric_limits<int32>::max();
    return static_cast<int32>(x);
}

} // namespace

UZoomValue::UZoomValue(double minFactor, double maxFactor)
    : UIntValue(0, kSteps), minFactor(minFactor), maxFactor(maxFactor) {}

void UZoomValue::setFactor(double newFactor, bool edit) {
    newFactor = std::clamp(newFactor, minFactor, std::max(minFactor, maxFactor));
    if (newFactor == factor) return;
    factor = newFactor;
    // The root undoes the square in setValue(): for the range 1 to 5 the factor 2 lies at 0.25,
    // whose root puts the face at half of kSteps. Equal limits give 0 rather than a division by
    // zero.
    value = maxFactor == minFactor
                ? 0
                : static_cast<int32>(kSteps * std::sqrt((factor - minFactor) / (maxFactor - minFactor)));
    notifyChanged(kChanged);
    if (edit) valueEdited();
}

void UZoomValue::setRange(double min, double max, bool edit) {
    if (!(min < max)) return;
    minFactor = min;
    maxFactor = max;
    const double previous = factor;
    // Applied again: a factor already inside the range still gets its integer face recomputed.
    factor = std::numeric_limits<double>::quiet_NaN();
    setFactor(previous, edit);
}

void UZoomValue::setValue(int32 newValue) {
    const int32 limited = limitValue(newValue);
    // Leaving here keeps a factor that setFactor() stored exactly, which the rounded face alone
    // could not give back.
    if (limited == value) return;
    value = limited;
    const double t = double(value) / kSteps;
    factor = minFactor + (maxFactor - minFactor) * t * t;
    notifyChanged(kChanged);
}

UScale::UScale(double factor, double minFactor, double maxFactor)
    : zoomValue(new UZoomValue(minFactor, maxFactor)) {
    items.reserve(10);
    zoomValue->setController(this, 0, false);
    zoomValue->addDependent(this);
    zoomValue->setFactor(factor, false);
    notifyEnabled = true;
}

// Takes a reference on the same zoom value, so a new factor shows in both scales. The copy makes
// itself neither its controller nor its dependent.
UScale::UScale(const UScale& other)
    : CmObject(other), items(other.items), notifyEnabled(other.notifyEnabled), defaultSize(other.defaultSize),
      zoomValue(other.zoomValue), client(other.client), flags(other.flags) {
    zoomValue->addRef();
}

UScale::~UScale() {
    // Only the scale that is the controller undoes the links, and before the release, or a zoom
    // value kept alive by a copy would still point at a dead scale.
    if (zoomValue->getController() == this) {
        zoomValue->removeDependent(this);
        zoomValue->setController(nullptr, 0, false);
    }
    zoomValue->release();
}

bool UScale::isEqual(const CmObject* other) const {
    const auto* scale = dynamic_cast<const UScale*>(other);
    if (!scale) return false;
    if (scale->getFactor() != getFactor() || scale->getMax() != getMax() || scale->getMin() != getMin() ||
        scale->defaultSize != defaultSize || scale->items.size() != items.size())
        return false;
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].size != scale->items[i].size) return false;
    return true;
}

void UScale::notify(CmObject* sender, int32 message) {
    if (sender != zoomValue || message != UValue::kChanged || !notifyEnabled) return;
    // Marks this message as a zoom change until onChangeDelivered() takes the flag down; changed()
    // sends the same message without raising it.
    flags |= kZoomChanged;
    notifyChanged(kChangedMessage);
}

void UScale::onChangeDelivered(int32 message) {
    flags &= ~kZoomChanged;
    CmObject::onChangeDelivered(message);
}

int32 UScale::handleMessage(FMessage* message) {
    if (message && client &&
        (message->isMessage(UValue::kBeginEditMessage) || message->isMessage(UValue::kEndEditMessage)) &&
        message->getObject(UValue::kValueAttribute) == zoomValue) {
        message->setObject(kScaleAttribute, this, 0);
        client->handleMessage(message);
        return 1;
    }
    return CmObject::handleMessage(message);
}

void UScale::setFactor(double factor) {
    zoomValue->setFactor(factor, notifyEnabled);
}

double UScale::getFactor() const {
    return zoomValue->getFactor();
}

void UScale::setRange(double min, double max) {
    zoomValue->setRange(min, max, false);
}

double UScale::getMax() const {
    return zoomValue->getMaxFactor();
}

double UScale::getMin() const {
    return zoomValue->getMinFactor();
}

void UScale::changed() {
    if (notifyEnabled) notifyChanged(kChangedMessage);
}

void UScale::setDefaultSize(int32 size) {
    // getItemAt() divides by this size, so it must not be 0.
    if (size < 1) size = 1;
    if (size == defaultSize) return;
    defaultSize = size;
    changed();
}

int32 UScale::getDefaultSize() const {
    return isZoomed() ? clampToInt32(getFactor() * defaultSize) : defaultSize;
}

int32 UScale::addItem(int32 size) {
    items.push_back({size, 0});
    // Cleared before changed(), as a dependent may ask for positions right away.
    flags &= ~kEndsValid;
    changed();
    return getCount();
}

void UScale::removeItem(int32 n) {
    if (n < 1 || n > getCount()) return;
    items.erase(items.begin() + (n - 1));
    flags &= ~kEndsValid;
}

void UScale::removeAll() {
    items.clear();
    flags &= ~kEndsValid;
    changed();
}

int32 UScale::getItemSize(int32 index) const {
    const int32 size = index >= 0 && index < getCount() ? items[size_t(index)].size : defaultSize;
    return isZoomed() ? clampToInt32(getFactor() * size) : size;
}

void UScale::validateEnds() const {
    if (flags & kEndsValid) return;
    int64 end = 0;
    for (Item& item : items) {
        end += item.size;
        item.end = clampToInt32(end);
    }
    flags |= kEndsValid;
}

int64 UScale::lastEnd() const {
    validateEnds();
    return items.empty() ? 0 : items.back().end;
}

// Numbers count from 0. With sizes 10, 20 and 30 and a default size of 20, item 5 starts at 60 + 2
// * 20 = 100 and item -2 at -40, before zoom.
bool UScale::getItemStart(int32 n, int32& start) const {
    validateEnds();
    const int32 count = getCount();
    int64 sum;
    if (n <= 0)
        sum = int64(n) * defaultSize;
    else if (n <= count)
        sum = items[size_t(n - 1)].end;
    else
        sum = lastEnd() + int64(n - count) * defaultSize;
    start = isZoomed() ? clampToInt32(getFactor() * double(sum)) : clampToInt32(sum);
    return true;
}

// An end belongs to the next item: with sizes 10, 20 and 30, the unzoomed position 10 gives index
// 1. The binary search needs ends that do not fall from one item to the next.
bool UScale::getItemAt(int32 position, int32& index) const {
    validateEnds();
    const double at = isZoomed() && getFactor() != 0 ? position / getFactor() : double(position);
    const int64 last = lastEnd();
    if (!items.empty() && at < double(last)) {
        // The first item whose end lies above the position.
        const auto found = std::upper_bound(items.begin(), items.end(), at,
                                            [](double p, const Item& item) { return p < double(item.end); });
        index = static_cast<int32>(found - items.begin());
        return true;
    }
    // Rounded down, so that a position just before the list is no part of its first item.
    const double beyond = std::floor((at - double(last)) / defaultSize);
    // Past the list, items of the default size go on: position 100 with last end 60 and size 20
    // gives 3 + 2 = 5, and false because no such item is listed.
    index = clampToInt32(double(getCount()) + beyond);
    return false;
}

double UScale::unscale(double x) const {
    return x / getFactor();
}

int32 UScale::unscale(int32 x) const {
    // Cut, not rounded, so it need not undo scale(): at factor 1.5, 25 scales to 37 and 37 comes
    // back as 24.
    return clampToInt32(x / getFactor());
}

double UScale::scale(double x) const {
    return getFactor() * x;
}

int32 UScale::scale(int32 x) const {
    return clampToInt32(getFactor() * x);
}

void UScale::enableEditMessages(bool on) {
    // The flag sits on the shared zoom value, so it holds for copies too.
    zoomValue->setFlag(UValue::kSendEditMessages, on);
}

bool UScale::editMessagesEnabled() const {
    return zoomValue->hasFlag(UValue::kSendEditMessages);
}
