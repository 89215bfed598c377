#include "sequencer/foundation/streams/uprogressnotifier.h"

bool UProgressNotifier::isCancelled() const {
    return cancelFlag && cancelFlag->load(std::memory_order_acquire);
}

void UProgressNotifier::begin() {
    ++nesting;
}

void UProgressNotifier::end() {
    if (nesting > 0) --nesting;
}

void UProgressNotifier::setText(const ConstString& newText) {
    text = newText;
    if (sink) sink->setProgressText(newText);
}

void UProgressNotifier::setCancelFlag(std::atomic<bool>* flag) {
    cancelFlag = flag;
}

std::atomic<bool>* UProgressNotifier::getCancelFlag() const {
    return cancelFlag;
}

void UProgressNotifier::setMin(int32 newMinimum) {
    minimum = newMinimum;
    if (sink) sink->setProgressMin(newMinimum);
}

void UProgressNotifier::setMax(int32 newMaximum) {
    maximum = newMaximum;
    if (sink) sink->setProgressMax(newMaximum);
}

void UProgressNotifier::setValue(int32 newValue) {
    value = newValue;
    if (sink) sink->setProgressValue(newValue);
}

int32 UProgressNotifier::getValue() const {
    return value;
}

void UProgressNotifier::advance(int32 delta) {
    setValue(static_cast<int32>(int64(getValue()) + delta));
}

void UProgressNotifier::setBusy(bool state) {
    busy = state;
}

void UProgressNotifier::cancel() {
    if (cancelFlag) cancelFlag->store(true, std::memory_order_release);
}

void UProgressNotifier::setScale(int32 newScale) {
    scale = newScale > 0 ? newScale : 1;
}

void UProgressNotifier::setProgressSink(IProgressSink* newSink) {
    sink = newSink;
}

int64 progressScale(int64 total) {
    constexpr int64 kMaxProgress = 2147483647;
    int64 scale = 1;
    while (total / scale > kMaxProgress) scale *= 10;
    return scale;
}

int64 beginScaledProgress(UProgressNotifier& progress, int64 total, std::atomic<bool>* fallbackCancel,
                          std::atomic<bool>*& previousFlag) {
    int64 scale = progressScale(total);
    previousFlag = progress.getCancelFlag();
    progress.setCancelFlag(previousFlag ? previousFlag : fallbackCancel);
    progress.setScale(static_cast<int32>(scale));
    progress.setText(ConstString(""));
    progress.setRange(0, static_cast<int32>(total / scale));
    progress.setValue(0);
    progress.begin();
    return scale;
}

void endScaledProgress(UProgressNotifier& progress, std::atomic<bool>* previousFlag) {
    progress.end();
    progress.setCancelFlag(previousFlag);
}

ForwardingProgress::ForwardingProgress(UProgressNotifier* target, int32 base) : target(target), base(base) {
    setCancelFlag(target->getCancelFlag());
    setScale(target->getScale());
}

void ForwardingProgress::setValue(int32 value) {
    UProgressNotifier::setValue(value);
    target->setValue(base + value);
}

bool ForwardingProgress::isCancelled() const {
    return target->isCancelled();
}
