#include "sequencer/foundation/streams/uprogressnotifier.h"

bool UProgressNotifier::isCancelled() const {
    return cancelFlag && cancelFlag->load(std::memory_order_acquire);
}

void UProgressNotifier::setPosition(int32 newPosition) {
    position = newPosition;
}

int32 UProgressNotifier::getPosition() const {
    return position;
}

void UProgressNotifier::setCancelFlag(std::atomic<bool>* flag) {
    cancelFlag = flag;
}

std::atomic<bool>* UProgressNotifier::getCancelFlag() const {
    return cancelFlag;
}

void UProgressNotifier::beginProgress() {
    ++depth;
}

void UProgressNotifier::endProgress() {
    if (depth > 0) --depth;
}

void UProgressNotifier::setInfoText(const ConstString& text) {
    infoText = text;
}

void UProgressNotifier::setRange(int32 newMinimum, int32 newMaximum) {
    minimum = newMinimum;
    maximum = newMaximum;
}

int32 UProgressNotifier::getDivisor() const {
    return divisor;
}

void UProgressNotifier::setDivisor(int32 newDivisor) {
    divisor = newDivisor > 0 ? newDivisor : 1;
}

int64 progressDivisor(int64 total) {
    constexpr int64 kMaxProgress = 2147483647;
    int64 divisor = 1;
    while (total / divisor > kMaxProgress) divisor *= 10;
    return divisor;
}

int64 beginScaledProgress(UProgressNotifier& progress, int64 total, std::atomic<bool>* fallbackCancel,
                          std::atomic<bool>*& previousFlag) {
    int64 divisor = progressDivisor(total);
    previousFlag = progress.getCancelFlag();
    progress.setCancelFlag(previousFlag ? previousFlag : fallbackCancel);
    progress.setDivisor(static_cast<int32>(divisor));
    progress.setInfoText(ConstString(""));
    progress.setRange(0, static_cast<int32>(total / divisor));
    progress.setPosition(0);
    progress.beginProgress();
    return divisor;
}

void endScaledProgress(UProgressNotifier& progress, std::atomic<bool>* previousFlag) {
    progress.endProgress();
    progress.setCancelFlag(previousFlag);
}

ForwardingProgress::ForwardingProgress(UProgressNotifier* target, int32 base) : target(target), base(base) {
    setCancelFlag(target->getCancelFlag());
    setDivisor(target->getDivisor());
}

void ForwardingProgress::setPosition(int32 position) {
    UProgressNotifier::setPosition(position);
    target->setPosition(base + position);
}

bool ForwardingProgress::isCancelled() const {
    return target->isCancelled();
}
