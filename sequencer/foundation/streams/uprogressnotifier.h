// The progress protocol handed to long operations (streams, copies, archives, exports, imports).
//
// The operation brackets its work with `begin` and `end` (nested pairs count; only the outermost
// pair matters to whoever shows the progress), sets a range and a value, may set a status text
// and polls `isCancelled` between units of work. The notifier keeps these numbers itself, so a
// notifier nothing shows is a valid silent one, and passes each change on to a progress sink when
// one is installed: the UI binds its progress and text values through that sink, as this library
// cannot see them. The cancel flag belongs to whoever shows the progress and may be set from
// another thread, so it is an atomic the notifier only points to. Operations that take a notifier
// never own it; everything else is called on the thread that runs the operation.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/strings/fstring.h"

#include <atomic>

// Where a notifier's range, value and status text go: the UI implements it over its values.
class IProgressSink {
public:
    virtual ~IProgressSink() = default;
    virtual void setProgressMin(int32 value) = 0;
    virtual void setProgressMax(int32 value) = 0;
    virtual void setProgressValue(int32 value) = 0;
    virtual void setProgressText(const ConstString& text) = 0;
};

class UProgressNotifier : public FObject {
public:
    FOBJECT_TYPE(UProgressNotifier, FObject)

    // Inside the outermost begin and end.
    virtual bool isActive() const { return nesting > 0; }
    // False when no cancel flag is installed.
    virtual bool isCancelled() const;
    // Nesting + 1; a nested operation may begin and end again.
    virtual void begin();
    // Nesting - 1; an end without a begin is ignored (the nesting stays at 0), so that one
    // unbalanced caller cannot keep every later progress from showing.
    virtual void end();
    virtual void setText(const ConstString& text);
    // The flag is not owned; null removes it.
    virtual void setCancelFlag(std::atomic<bool>* flag);
    virtual std::atomic<bool>* getCancelFlag() const;
    virtual void setMin(int32 value);
    virtual void setMax(int32 value);
    // The sink's value may clamp to its range; the notifier keeps what it was given.
    virtual void setValue(int32 value);
    virtual int32 getValue() const;
    // The value plus delta.
    virtual void advance(int32 delta);
    // An operation that cannot tell its length says so.
    virtual void setBusy(bool busy);
    virtual bool isBusy() const { return busy; }
    // Totals and positions were divided by the scale to fit int32 (see `progressScale`).
    virtual int32 getScale() const { return scale; }

    // Sets the cancel flag to true when one is installed.
    void cancel();
    // Values below 1 count as 1.
    void setScale(int32 scale);
    // The sink is not owned; null removes it.
    void setProgressSink(IProgressSink* sink);
    IProgressSink* getProgressSink() const { return sink; }
    // setMin, then setMax.
    void setRange(int32 minimum, int32 maximum) {
        setMin(minimum);
        setMax(maximum);
    }

    int32 getMinimum() const { return minimum; }
    int32 getMaximum() const { return maximum; }
    int32 getNesting() const { return nesting; }
    const String& getText() const { return text; }

private:
    std::atomic<bool>* cancelFlag = nullptr;
    IProgressSink* sink = nullptr;
    int32 value = 0;
    int32 minimum = 0;
    int32 maximum = 0;
    int32 scale = 1;
    int32 nesting = 0;
    bool busy = false;
    String text;
};

// The scale of a 64-bit total: the smallest power of ten (10, 100, ...) for which total / scale
// is at most 2147483647, else 1.
int64 progressScale(int64 total);

// Begins a progress over a 64-bit total scaled into the int32 range, starting at 0. A notifier
// without a cancel flag of its own gets fallbackCancel for the time of the operation; its previous
// flag is stored in previousFlag for `endScaledProgress`. Answers the scale.
int64 beginScaledProgress(UProgressNotifier& progress, int64 total, std::atomic<bool>* fallbackCancel,
                          std::atomic<bool>*& previousFlag);
// Ends what `beginScaledProgress` began and gives the notifier its previous cancel flag back.
void endScaledProgress(UProgressNotifier& progress, std::atomic<bool>* previousFlag);

// Reports a nested step's progress to target, offset by what the earlier steps reached, and
// shares target's cancel flag and scale; for operations made of several copies in a row.
class ForwardingProgress : public UProgressNotifier {
public:
    ForwardingProgress(UProgressNotifier* target, int32 base);
    void setValue(int32 value) override;
    bool isCancelled() const override;
    void setText(const ConstString&) override {}

private:
    UProgressNotifier* target;
    int32 base;
};
