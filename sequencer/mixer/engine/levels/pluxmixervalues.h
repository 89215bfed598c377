// The mixer's level values beside the faders:
// - `PLUXInputGainValue`: a channel's input gain, 0 .. 32767 (16383.5 at the start and as the
//   default), gain 256 ^ (2 x normalised - 1): about -48 dB just above the bottom, 0 dB at the
//   middle, +48 dB at the top, and silence at 0. Steps of 1 dB, 0.1 dB while the fine modifier
//   (Shift) is held.
// - `PLUXPanValue`: a pan position 0 .. 32767 (16383.5, the centre, at the start and as the
//   default) with a pan mode: 0 left/right, 1 front/rear, 3 stereo balance (the start mode), any
//   other top/bottom. Balance texts show the two sides' levels through the mixer's pan-law scale.
// - `PluxMeterFloatValue`: one meter level, linear 0 .. 1 by default; levels below 5e-5 are kept
//   as 0; its edits are not reported to the application observer.
// - `PluxChannelMeterValue`: the meters of one channel, one level and one maximum per speaker, in
//   two owning lists; its list is also reachable through `IPluxMeterList`.
// Main thread only, as every value.
#pragma once

#include "sequencer/ui/values/ufloatvalue.h"

#include <vector>

class IValuePlug;

class PLUXInputGainValue : public UFloatValue {
public:
    CMOBJECT_CLASS(PLUXInputGainValue, UFloatValue)

    static constexpr float kTop = 32767.f;
    static constexpr float kMiddle = 16383.5f;

    PLUXInputGainValue();
    PLUXInputGainValue(const PLUXInputGainValue& other) = default;

    CmObject* clone() const override { return new PLUXInputGainValue(*this); }
    void decrement() override;
    void increment() override;
    void toString(String& out) override;
    // A number of decibels (a comma counts as a decimal point); anything else changes nothing.
    void plugSetText(const char16* text) override;
    bool getDefaultFloat(float& out) const override;

    float getGain() const;
    // Gains below 1/256 (-48 dB) give position 0; reported as an edit.
    void setGain(double gain);

private:
    void stepBy(double decibels);
};

class PLUXPanValue : public UFloatValue {
public:
    CMOBJECT_CLASS(PLUXPanValue, UFloatValue)

    enum PanMode : int32 { kLeftRight = 0, kFrontRear = 1, kBalance = 3 };
    static constexpr float kTop = 32767.f;
    static constexpr float kCentre = 16383.5f;

    PLUXPanValue();
    PLUXPanValue(const PLUXPanValue& other) = default;

    CmObject* clone() const override { return new PLUXPanValue(*this); }
    void toString(String& out) override;
    void plugSetText(const char16* text) override;
    bool getDefaultFloat(float& out) const override;

    int32 getPanMode() const { return panMode; }
    void setPanMode(int32 mode) { panMode = mode; }
    // "C" at the centre; mode 0 "L", "R", "L%d", "R%d"; mode 1 "F %d", "R %d "; other modes
    // "T %d", "B %d " (percent of one side).
    void getShortText(String& out) const;
    // toString: the short text, or in balance mode the two sides' levels in dB, left first.
    // fromString: a text with "C" (or "c") centres; else the side is left for a text with "L" (or
    // "l") or, failing that, "-", right otherwise, and the number after it (100 without one) is a
    // percentage of that side, or in balance mode the level of that side in dB. In balance mode a
    // text with "R" (or "r") and no "L" names the right side, and the signed level follows the
    // "R" ("R -9"). Reported as an edit.
    void fromString(const char16* text);

    // The gains of the two sides in balance mode, with the pan-law scale c.
    void getBalanceGains(double centreGain, double& left, double& right) const;

private:
    double normalized() const;
    int32 panMode = kBalance;
};

class PluxMeterFloatValue : public UFloatValue {
public:
    CMOBJECT_CLASS(PluxMeterFloatValue, UFloatValue)

    // Levels below this are kept as 0.
    static constexpr float kFloor = 5e-5f;

    PluxMeterFloatValue(float min = 0.f, float max = 1.f);
    PluxMeterFloatValue(const PluxMeterFloatValue& other) = default;

    CmObject* clone() const override { return new PluxMeterFloatValue(*this); }
    void setValueFloat(float value) override;
    void toString(String& out) override;
};

// The list of a channel's meters, one level and one maximum per speaker.
class IPluxMeterList : public FUnknown {
public:
    // {ADA5A004-0B79-46FC-8DC5-C85D87B8D1AC}
    static constexpr TUID iid = makeTUID(0xADA5A004, 0x0B7946FC, 0x8DC5C85D, 0x87B8D1AC);

    virtual int32 count() = 0;
    // The plug interface of an entry with a reference added; null outside the list.
    virtual IValuePlug* meterAt(int32 index) = 0;
    virtual IValuePlug* meterMaxAt(int32 index) = 0;

protected:
    ~IPluxMeterList() = default;
};

class PluxChannelMeterValue : public UValue {
public:
    CMOBJECT_CLASS(PluxChannelMeterValue, UValue)

    // The most speakers a channel has.
    static constexpr int32 kMaxChannels = 32;
    // The top level of the meters it makes (tagged with the channel's all-meter value ids).
    static constexpr float kMeterTop = 4.f;

    PluxChannelMeterValue() = default;
    // The copy holds copies of the entries.
    PluxChannelMeterValue(const PluxChannelMeterValue& other);
    ~PluxChannelMeterValue() override;

    tresult queryInterface(const TUID& iid, void** obj) override;
    CmObject* clone() const override { return new PluxChannelMeterValue(*this); }

    // Makes or removes meters at the end until both lists hold n (limited to 0 .. kMaxChannels);
    // a change is signalled when anything changed.
    void setChannelCount(int32 n);
    // Puts both values at index (replacing the entry there, else appending; a negative index or
    // a null value changes nothing); both are referenced.
    void setSources(int32 index, UValue* meter, UValue* meterMax);

    int32 count() const { return int32(meters.size()); }
    // No reference added; null outside the list.
    UValue* getMeter(int32 index) const;
    UValue* getMeterMax(int32 index) const;

private:
    class ListPart : public IPluxMeterList {
    public:
        explicit ListPart(PluxChannelMeterValue* owner) : owner(owner) {}
        tresult queryInterface(const TUID& iid, void** obj) override {
            return owner->queryInterface(iid, obj);
        }
        uint32 addRef() override { return owner->addRef(); }
        uint32 release() override { return owner->release(); }
        int32 count() override { return owner->count(); }
        IValuePlug* meterAt(int32 index) override;
        IValuePlug* meterMaxAt(int32 index) override;

    private:
        PluxChannelMeterValue* owner;
    };

    static void put(std::vector<UValue*>& list, int32 index, UValue* entry);

    std::vector<UValue*> meters;
    std::vector<UValue*> meterMaxima;
    ListPart listPart{this};
};
