// The values that choose a time domain: `TTimeDomainValue`, a selection over the frame-rate list
// (a project's frame rate, the unit of a length field), and `TTimeFormatValue`, a selection over
// the three display families Seconds, Timecode and Samples, which keeps its domain in step with
// the transport's frame rate, pull factors and sample rate. Both hold a `TTimeDomain` by value and
// give it to the time values. `ITimeDomainInfo` describes a domain to components that know it by
// interface only.
//
// Also here: the display names of the domain types and the process-wide frame-rate list, built
// once at start-up from the edition switch "HDTV_FRAMERATES". Main thread only.
#pragma once

#include "sequencer/model/time/conversion/ttimedomain.h"
#include "sequencer/ui/values/uvalue.h"

class ITimeDomainInfo : public FUnknown {
public:
    // {26A66114-C868-4705-9CCC-3B65044D1B1C}
    static constexpr TUID iid = makeTUID(0x26A66114, 0xC8684705, 0x9CCC3B65, 0x044D1B1C);

    // Results of the operations that fill a record.
    enum Result : int32 { kDone = 0, kNotApplicable = 1 };
    // What getDomainKind answers.
    enum Kind : int32 {
        kMusicalKind = 0,
        kSecondsKind = 1,
        kFramesKind = 2,
        kFilmKind = 3,
        kSamplesKind = 4
    };

    struct FrameRateInfo {
        // The rate rounded half up.
        int64 nominalRate = 0;
        double rate = 0;
        // Bit 1 drop-frame, bit 0 a 1000/1001 rate.
        int32 flags = 0;
    };
    enum FrameRateFlags : int32 { kPulledRate = 1, kDropFrame = 2 };

    virtual int32 getDomainKind() = 0;
    // The maps of a musical ticks domain, else null; no reference added.
    virtual FUnknown* getTempoTrack() = 0;
    virtual FUnknown* getSignatureTrack() = 0;
    // Frame types 2 to 7 and 11 to 15 fill the record (kDone); others kNotApplicable.
    virtual int32 getFrameRateInfo(FrameRateInfo& info) = 0;
    // 16 mm (type 8) gives 0, 35 mm (type 9) gives 1 (kDone); others kNotApplicable.
    virtual int32 getFilmGauge(int32& gauge) = 0;

protected:
    ~ITimeDomainInfo() = default;
};

class TTimeDomainValue : public UValue {
public:
    CMOBJECT_CLASS(TTimeDomainValue, UValue)

    // Seconds.
    TTimeDomainValue();
    explicit TTimeDomainValue(const TTimeDomain& domain);
    // A musical ticks domain over the two maps.
    TTimeDomainValue(TTempoTrack* tempo, TSignatureTrack* signature);
    // TTimeDomain::setType (type, rate).
    TTimeDomainValue(int32 type, double rate);
    // The value part and the domain.
    TTimeDomainValue(const TTimeDomainValue& other);

    tresult queryInterface(const TUID& iid, void** obj) override;
    CmObject* clone() const override { return new TTimeDomainValue(*this); }

    virtual const TTimeDomain& getDomain();
    // Type 0 takes the transport's musical domain, 10 samples at the transport's sample rate, any
    // other type TTimeDomain::setType (type, 1.0). Nothing when the result equals the current
    // domain (type and period); else it is assigned and a change signalled.
    void setDomainType(int32 type);
    // The same comparison and assignment.
    void setDomain(const TTimeDomain& domain);
    // The same, then an edit is reported.
    void setDomainEdited(const TTimeDomain& domain);

    // The integer view: the index of the domain's type in the frame-rate list (0 when absent).
    void setValue(int32 index) override;
    int32 getValue() const override;
    int32 getMin() const override { return 0; }
    void setMin(int32) override {}
    int32 getMax() const override;
    void setMax(int32) override {}
    // The text of another entry; the domain is left exactly as it was.
    void textForValue(int32 index, String& out) override;
    void textForNormalized(float normalized, String& out) override;

    // The domain name of the type.
    void toString(String& out) override;
    // The first type 0 to 16 whose name equals the text: its index in the frame-rate list is set
    // as an edit. Other text changes nothing.
    void plugSetText(const char16* text) override;

    // The value behind an interface pointer when it is a `TTimeDomainValue` (or a
    // `TTimeFormatValue`), else null; no reference added.
    static TTimeDomainValue* fromUnknown(FUnknown* unknown);

    // The translated display name of a domain type; "" for codes outside 0 to 15. The name of
    // type 11 carries the user frame rate and is rebuilt when that rate changes.
    static const char16* getDomainName(int32 type);
    // "Timecode", the family name of the frame types.
    static const char16* getTimecodeName();

    // The frame-rate list: types 1 to 7 and 10, with the edition switch "HDTV_FRAMERATES" on also
    // 12 to 15. Empty until built.
    static int32 getFrameRateCount();
    // The type at index, or -1 outside the list.
    static int32 getFrameRateAt(int32 index);
    // The index of a type in the list, or -1.
    static int32 findFrameRate(int32 type);
    // Builds the list from the edition switch (the start-up step); rebuilding replaces it.
    static void buildFrameRateList();
    static void buildFrameRateList(bool hdtv);

    // The interface part, no reference added.
    ITimeDomainInfo* getDomainInfo() { return &infoPart; }

protected:
    // The plug's index setter: the clamped list entry through setDomainType, as an edit.
    void setIndexEdited(int32 index);

    TTimeDomain domain;

private:
    class InfoPart : public ITimeDomainInfo {
    public:
        explicit InfoPart(TTimeDomainValue* owner) : owner(owner) {}
        tresult queryInterface(const TUID& iid, void** obj) override {
            return owner->queryInterface(iid, obj);
        }
        uint32 addRef() override { return owner->addRef(); }
        uint32 release() override { return owner->release(); }
        int32 getDomainKind() override;
        FUnknown* getTempoTrack() override;
        FUnknown* getSignatureTrack() override;
        int32 getFrameRateInfo(FrameRateInfo& info) override;
        int32 getFilmGauge(int32& gauge) override;

    private:
        TTimeDomainValue* owner;
    };

    InfoPart infoPart{this};
};

class TTimeFormatValue : public TTimeDomainValue {
public:
    CMOBJECT_CLASS(TTimeFormatValue, TTimeDomainValue)

    // The display families, by index.
    static constexpr int32 kFamilyCount = 3;
    static int32 getFamilyAt(int32 index);

    TTimeFormatValue() = default;
    explicit TTimeFormatValue(const TTimeDomain& domain) : TTimeDomainValue(domain) {}
    TTimeFormatValue(int32 type, double rate) : TTimeDomainValue(type, rate) {}
    TTimeFormatValue(const TTimeFormatValue& other) = default;

    CmObject* clone() const override { return new TTimeFormatValue(*this); }

    // The domain brought up to date with the transport first, without a change signal: a frame
    // type becomes the transport's frame-rate type, a film domain takes the current pull factors,
    // a samples domain the transport's sample rate.
    const TTimeDomain& getDomain() override;

    // The family index: the frame types count as Timecode; the user rate reads as 0.
    int32 getValue() const override;
    // The family at the clamped index (Timecode stands for the transport's frame-rate type).
    void setValue(int32 index) override;
    int32 getMax() const override { return kFamilyCount - 1; }

    // "Timecode" for the frame types, else the domain name.
    void toString(String& out) override;
    // "Seconds", "Timecode" or "Samples" selects that family as an edit; other text nothing.
    void plugSetText(const char16* text) override;
};
