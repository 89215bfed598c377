// `TTimeValue`, the observable value of a position or time: a `TTime` in a domain with a range
// [min, max] in the domain's units. It shows its time in its own domain (or the transport's
// display format), as an absolute time (the project time offset added to linear times, the bar
// offset to bar numbers) unless asked not to, clamps what it is given and signals a change only
// when the value moved. `ITimeValue` is its interface for components that know it by interface
// only.
//
// `TTimeProxyValue` mirrors another `TTimeValue` in seconds and passes edits to it;
// `TPrerollValue` is the pre- and post-roll duration of the transport (0 to 30 s).
//
// Default range: 0 to 365 days, or ±365 days when negatives are allowed. The integer view is the
// value cut toward zero, saturating at the int32 limits (a sample position past 2^31 reads
// 2147483647, never a wrapped number). Main thread only, as every value.
#pragma once

#include "sequencer/model/time/conversion/ttime.h"
#include "sequencer/model/time/values/ttimevaluebase.h"

class ITimeValue : public FUnknown {
public:
    // {8D1B8320-CADB-42AE-872C-479C7FD7D589}
    static constexpr TUID iid = makeTUID(0x8D1B8320, 0xCADB42AE, 0x872C479C, 0x7FD7D589);

    // Sets the time from seconds (converted into the domain, clamped); a change is signalled when
    // it differs, and with edited an edit is reported.
    virtual void setSeconds(double seconds, bool edited) = 0;
    virtual double getSeconds() = 0;
    virtual void setFollowTransportFormat(bool on) = 0;
    virtual bool isFollowTransportFormat() = 0;
    virtual void setCompact(bool on) = 0;
    virtual bool isCompact() = 0;
    // Adopts the domain of a `TTimeDomainValue` and answers true; false for any other object.
    virtual bool setDomainFrom(FUnknown* domainValue) = 0;

protected:
    ~ITimeValue() = default;
};

class TTimeValue : public TTimeValueBase {
public:
    CMOBJECT_CLASS(TTimeValue, TTimeValueBase)

    // 365 days in seconds: the default bound.
    static constexpr double kDefaultRangeSeconds = 31536000.0;

    // The time with the default range; allowNegative sets kNegativeAllowed and min = -max.
    explicit TTimeValue(const TTime& time = TTime(), bool allowNegative = false);
    // Value 0 in domain.
    explicit TTimeValue(const TTimeDomain& domain, bool allowNegative = false);
    // Copies flags, time, min and max.
    TTimeValue(const TTimeValue& other);

    tresult queryInterface(const TUID& iid, void** obj) override;
    CmObject* clone() const override { return new TTimeValue(*this); }

    // --- the time ---

    const TTime& getTime() const { return time; }
    const TTimeDomain& getDomain() const { return time.domain; }
    double getTimeValue() const { return time.value; }
    // Takes time converted into the value's domain, clamped; a change is signalled when it moved.
    void setTime(const TTime& time);
    // The same, then an edit is reported.
    void setTimeEdited(const TTime& time);
    // The value in domain units, clamped; signals like setTime.
    void setValue(double value);
    void setSeconds(double seconds, bool edited);
    double getSeconds() const;
    // Ignored while kFollowTransportFormat is set. When the domain differs (type or period),
    // min and max are converted, the time adopts the domain and a change is signalled.
    virtual void setDomain(const TTimeDomain& domain);
    // Adopts the domain of a `TTimeDomainValue`; false for any other object.
    bool setDomainFrom(FUnknown* domainValue);

    // --- the range, in domain units ---

    double getMinValue() const { return min; }
    double getMaxValue() const { return max; }
    TTime getMinTime() const { return TTime(time.domain, min); }
    TTime getMaxTime() const { return TTime(time.domain, max); }
    // Stores the new min and raises max to it when it is smaller; a value below is moved onto it.
    void setMin(double value);
    void setMin(const TTime& value);
    // Stores the new max; a value above is moved onto it.
    void setMax(double value);
    void setMax(const TTime& value);

    // --- the time-value part ---

    TTimeDomain getDisplayDomain() const override;
    void getFields(TTimeFields& fields) override;
    void setFields(const TTimeFields& fields, bool edited) override;
    // The text with kCompact forced on for this call.
    void toStringShort(String& out);

    // --- the integer view ---

    // The value in domain units, clamped.
    void setValue(int32 value) override;
    // The value cut toward zero, saturating at the int32 limits.
    int32 getValue() const override;
    int32 getMin() const override;
    void setMin(int32 value) override;
    int32 getMax() const override;
    void setMax(int32 value) override;
    // One unit of the domain, or 480 ticks (a quarter note) in the musical domain, clamped; an
    // edit is reported.
    void decrement() override;
    void increment() override;
    void saveState(State& state) const override;
    void restoreState(const State& state) override;

    // --- persistence: the time; a changed domain converts min and max ---

    bool load(CmArchive& archive) override;
    bool save(CmArchive& archive) override;
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

    // The object when it is a "TTimeValue", else null.
    static TTimeValue* cast(CmObject* object);
    // The `TTimeValue` behind an interface pointer, or null; no reference added.
    static TTimeValue* fromUnknown(FUnknown* unknown);

    ITimeValue* getTimeValueInterface() { return &timeValuePart; }

protected:
    // value clamped to [min, max]; NaN gives min.
    double limit(double value) const;
    // Stores the clamped value; true when it moved (a change is then signalled).
    bool assignValue(double value);
    // min and max from the domain they were in into the time's domain.
    void convertRange(const TTimeDomain& from);
    void stepBy(int32 direction);
    // The fields record of time as a value with these flags shows it, and back: time takes the
    // record (its domain and the value for what the record cannot place stay).
    static void fieldsOfTime(const TTime& time, int32 timeFlags, TTimeFields& fields);
    static void timeOfFields(const TTimeFields& fields, int32 timeFlags, TTime& time);

    TTime time;
    double min;
    double max;

private:
    class TimeValuePart : public ITimeValue {
    public:
        explicit TimeValuePart(TTimeValue* owner) : owner(owner) {}
        tresult queryInterface(const TUID& iid, void** obj) override {
            return owner->queryInterface(iid, obj);
        }
        uint32 addRef() override { return owner->addRef(); }
        uint32 release() override { return owner->release(); }
        void setSeconds(double seconds, bool edited) override { owner->setSeconds(seconds, edited); }
        double getSeconds() override { return owner->getSeconds(); }
        void setFollowTransportFormat(bool on) override { owner->setFollowTransportFormat(on); }
        bool isFollowTransportFormat() override { return owner->isFollowTransportFormat(); }
        void setCompact(bool on) override { owner->setCompact(on); }
        bool isCompact() override { return owner->isCompact(); }
        bool setDomainFrom(FUnknown* value) override { return owner->setDomainFrom(value); }

    private:
        TTimeValue* owner;
    };

    TimeValuePart timeValuePart{this};
};

// A `TTimeValue` in seconds that mirrors a target `TTimeValue`: it takes the target's time and
// range on each of its changes, and pushes its own edits to the target when they differ by at
// least 0.5 (samples) or 0.0001 (other domains), so two values that round differently never feed
// a change back and forth. Broadcasts immediately to itself, deferred to its dependents. Holds
// one reference on its target. Registered, so that controls and remote surfaces find it by name;
// made by name it has no target until one is set.
class TTimeProxyValue : public TTimeValue {
public:
    CMOBJECT_CLASS(TTimeProxyValue, TTimeValue)

    // 0 seconds, kNotifyImmediately, then setTarget (target).
    explicit TTimeProxyValue(TTimeValue* target = nullptr);
    // The time value part and the target link.
    TTimeProxyValue(const TTimeProxyValue& other);
    ~TTimeProxyValue() override;

    CmObject* clone() const override { return new TTimeProxyValue(*this); }

    // Lets go of the old target; observes and references the new one (or none) and adopts its
    // state at once.
    void setTarget(TTimeValue* target);
    TTimeValue* getTarget() const { return target; }

    // A change of the proxy itself (message 1, flags 0x810 clear) is pushed to the target; the
    // broadcast to the proxy's dependents is deferred.
    void notifyChanged(int32 message) override;
    void notify(CmObject* sender, int32 message) override;

private:
    void adoptTarget();

    TTimeValue* target = nullptr;
    // Set while the proxy takes the target's state, so that it is not pushed back.
    bool adopting = false;
};

// The pre-roll or post-roll duration: a `TTimeValue` in seconds, 0 to 30 s, compact, without
// offset, signed, with the finest field hidden, stepped by whole steps.
class TPrerollValue : public TTimeValue {
public:
    CMOBJECT_CLASS(TPrerollValue, TTimeValue)

    static constexpr double kMaxSeconds = 30.0;

    TPrerollValue();
    TPrerollValue(const TPrerollValue& other) = default;

    CmObject* clone() const override { return new TPrerollValue(*this); }
};
