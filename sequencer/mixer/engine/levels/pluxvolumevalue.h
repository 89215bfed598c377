// The mixer's fader values: `PLUXVolumeValue`, a fader position 0 .. 32767 that reads as a gain
// through the mixer's fader curve, and `PLUXVolumeValue2`, the control room's variant.
//
// A volume value's position turns into a gain, and back, with the law in force at the time of the
// conversion (`PLUXFaderCurve::getFaderLaw`): position 32767 is gain 2.0 under the +6 dB law and
// 4.0 under the +12 dB law, unity sits at 25856 or 24517, position 0 is silence. Its text is the
// curve's decibel text; with kRelativeText it is the level relative to the fader's middle. Steps
// move the level by 1 dB. The default field holds a gain (1.0: the unity position of the law in
// force). Its decibel conversions are also reachable through `IVolumeDecibels`, and as its plain
// scale through `IValueScale` (so that linked faders move by the same level).
//
// `PLUXVolumeValue2` always uses the +6 dB law and maps the gains above unity by its upper-range
// factor a: a gain g above 1 reads (a - 1) g + 2 - a, a typed gain x above 1 becomes
// (x - 2 + a) / (a - 1) before conversion (identity for the start value a = 2). Its default is
// the unity position 25856 itself.
//
// Stored forms: the archive holds the position (float32), the level in dB (float64, -200 for
// silence) and 0 (float64); older mixer data holds the position as an int32 followed by two
// skipped float64. Attributes "Value" (the position) and "AnchorValue" (the level); restoring
// reads "Value" only. A stored position that is not a number changes nothing; any other is
// limited to the range. Main thread only, as every value.
#pragma once

#include "sequencer/ui/values/ivaluescale.h"
#include "sequencer/ui/values/ufloatvalue.h"

class FStream;

class IVolumeDecibels : public FUnknown {
public:
    // {6C0E2F6B-3D7A-4B59-9A0F-5C8E1D24B7A3}
    static constexpr TUID iid = makeTUID(0x6C0E2F6B, 0x3D7A4B59, 0x9A0F5C8E, 0x1D24B7A3);

    // The level of a normalised position (-200 for silence).
    virtual double decibelsOfPosition(double position) = 0;
    // The normalised position of a level.
    virtual double positionOfDecibels(double decibels) = 0;

protected:
    ~IVolumeDecibels() = default;
};

class PLUXVolumeValue : public UFloatDefValue {
public:
    CMOBJECT_CLASS(PLUXVolumeValue, UFloatDefValue)

    // The text shows the level relative to the fader's middle.
    static constexpr uint32 kRelativeText = kFlag20000;
    static constexpr float kTop = 32767.f;
    // The level of silence, in dB.
    static constexpr double kSilenceDecibels = -200.0;

    // Range 0 .. 32767, position 0, default field gain 1.0.
    PLUXVolumeValue();
    // The copy leaves kRelativeText off.
    PLUXVolumeValue(const PLUXVolumeValue& other);

    tresult queryInterface(const TUID& iid, void** obj) override;
    CmObject* clone() const override { return new PLUXVolumeValue(*this); }
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;
    bool load(CmArchive& archive) override;
    bool save(CmArchive& archive) override;
    // The older mixer data's form; false (value unchanged) when the record is short.
    bool loadLegacy(FStream& stream);

    void decrement() override;
    void increment() override;
    void toString(String& out) override;
    void plugSetText(const char16* text) override;
    bool getDefaultFloat(float& out) const override;

    virtual float getGain() const;
    // Sets the position of the gain (limited to the range), reported as an edit.
    void setGain(double gain);
    // The same without the edit report.
    void setGainSilently(double gain);
    // 20 log10 of the gain; -200 while the position is below 1e-10.
    double getDecibels() const;
    double decibelsOfPosition(double position) const;
    double positionOfDecibels(double decibels) const;

    // The law the curve converts with.
    virtual int32 getLaw() const;

protected:
    // The gain a curve gain reads as, and the curve gain of a wanted gain.
    virtual double fromCurveGain(double gain) const { return gain; }
    virtual double toCurveGain(double gain) const { return gain; }
    // The normalised position (0 when the range is empty).
    double normalized() const;
    // The value of a gain's position.
    float positionOfGain(double gain) const;
    // Puts a stored position in place unless it is not a number.
    bool restorePosition(float position);
    void stepBy(double decibels);

private:
    class DecibelsPart : public IVolumeDecibels {
    public:
        explicit DecibelsPart(PLUXVolumeValue* owner) : owner(owner) {}
        tresult queryInterface(const TUID& iid, void** obj) override {
            return owner->queryInterface(iid, obj);
        }
        uint32 addRef() override { return owner->addRef(); }
        uint32 release() override { return owner->release(); }
        double decibelsOfPosition(double position) override { return owner->decibelsOfPosition(position); }
        double positionOfDecibels(double decibels) override { return owner->positionOfDecibels(decibels); }

    private:
        PLUXVolumeValue* owner;
    };

    // The level in dB as the plain unit; a level above the top gives the top.
    class ScalePart : public IValueScale {
    public:
        explicit ScalePart(PLUXVolumeValue* owner) : owner(owner) {}
        tresult queryInterface(const TUID& iid, void** obj) override {
            return owner->queryInterface(iid, obj);
        }
        uint32 addRef() override { return owner->addRef(); }
        uint32 release() override { return owner->release(); }
        float toPlain(float normalized) override { return float(owner->decibelsOfPosition(normalized)); }
        float toNormalized(float plain) override;

    private:
        PLUXVolumeValue* owner;
    };

    DecibelsPart decibelsPart{this};
    ScalePart scalePart{this};
};

class PLUXVolumeValue2 : public PLUXVolumeValue {
public:
    CMOBJECT_CLASS(PLUXVolumeValue2, PLUXVolumeValue)

    static constexpr double kDefaultUpperRangeFactor = 2.0;

    // Default field 25856, the unity position; factor 2.
    PLUXVolumeValue2();
    PLUXVolumeValue2(const PLUXVolumeValue2& other) = default;

    CmObject* clone() const override { return new PLUXVolumeValue2(*this); }
    void toString(String& out) override;
    void plugSetText(const char16* text) override;
    // The default field is a position: a reset puts the fader at unity whatever the law.
    bool getDefaultFloat(float& out) const override;
    int32 getLaw() const override;

    // A factor that is no finite number, or 1 (which would map every gain above unity onto one),
    // is ignored; a new factor signals a change.
    void setUpperRangeFactor(double factor);
    double getUpperRangeFactor() const { return upperRangeFactor; }

protected:
    double fromCurveGain(double gain) const override;
    double toCurveGain(double gain) const override;

private:
    double upperRangeFactor = kDefaultUpperRangeFactor;
};
