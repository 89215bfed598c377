// The progress link handed to long file and archive operations (streams, copies, archives).
//
// The base library only reads and moves its position and asks for cancellation; the UI binds a
// notifier to a progress value and a dialog's cancel flag by deriving from this class. The cancel
// flag belongs to whoever shows the progress and may be set from another thread, so it is an
// atomic the notifier only points to. Operations that take a notifier never own it; everything
// else is called on the thread that runs the operation.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/strings/fstring.h"

#include <atomic>

class UProgressNotifier : public FObject {
public:
    FOBJECT_TYPE(UProgressNotifier, FObject)

    // False when no cancel flag is installed.
    virtual bool isCancelled() const;
    virtual void setPosition(int32 position);
    virtual int32 getPosition() const;

    // The flag is not owned; null removes it.
    virtual void setCancelFlag(std::atomic<bool>* flag);
    virtual std::atomic<bool>* getCancelFlag() const;

    // A nested operation: begin and end pair up; the UI may show a sub-progress meanwhile.
    virtual void beginProgress();
    virtual void endProgress();
    virtual void setInfoText(const ConstString& text);
    virtual void setRange(int32 minimum, int32 maximum);
    // The current value is the position; the divisor scales 64-bit amounts into it.
    virtual int32 getDivisor() const;
    virtual void setDivisor(int32 divisor);

    // The names long audio operations use for the same operations.
    void setText(const ConstString& text) { setInfoText(text); }
    void setMinimum(int32 value) { setRange(value, maximum); }
    void setMaximum(int32 value) { setRange(minimum, value); }
    void setValue(int32 value) { setPosition(value); }
    int32 getValue() const { return getPosition(); }

    int32 getMinimum() const { return minimum; }
    int32 getMaximum() const { return maximum; }
    int32 getDepth() const { return depth; }
    const String& getInfoText() const { return infoText; }

private:
    std::atomic<bool>* cancelFlag = nullptr;
    int32 position = 0;
    int32 minimum = 0;
    int32 maximum = 0;
    int32 divisor = 1;
    int32 depth = 0;
    String infoText;
};

// The smallest power of ten that scales a 64-bit total into the int32 range of a progress value.
int64 progressDivisor(int64 total);

// Begins a progress over a 64-bit total scaled into the int32 range, starting at 0. A notifier
// without a cancel flag of its own gets fallbackCancel for the time of the operation; its previous
// flag is stored in previousFlag for `endScaledProgress`. Answers the divisor.
int64 beginScaledProgress(UProgressNotifier& progress, int64 total, std::atomic<bool>* fallbackCancel,
                          std::atomic<bool>*& previousFlag);
// Ends what `beginScaledProgress` began and gives the notifier its previous cancel flag back.
void endScaledProgress(UProgressNotifier& progress, std::atomic<bool>* previousFlag);

// Reports a nested step's progress to target, offset by what the earlier steps reached, and
// shares target's cancel flag and divisor; for operations made of several copies in a row.
class ForwardingProgress : public UProgressNotifier {
public:
    ForwardingProgress(UProgressNotifier* target, int32 base);
    void setPosition(int32 position) override;
    bool isCancelled() const override;
    void setInfoText(const ConstString&) override {}

private:
    UProgressNotifier* target;
    int32 base;
};
