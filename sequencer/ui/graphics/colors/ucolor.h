// `UColor`: the one colour type of the user interface. Brushes, pens, fonts, schemes, colour sets
// and colour cells hold it by value; draw devices receive it packed as 0xAARRGGBB.
//
// Four unsigned 16-bit channels. A colour from an 8-bit source keeps each value in the high byte
// (v × 256), so opaque is alpha 0xFF00; alpha 0xFFFF is a distinct value meaning "no alpha" (it
// comes from the name constructor, from attributes without "Alpha" and from the binary archive, and
// the text writer leaves the alpha out for exactly that value). The class also owns the standard
// palette of 33 named colours, the colour texts of skin, settings and attribute files
// (#RRGGBB, #RRGGBBAA, $hue,saturation,brightness[,alpha] and the palette names) and the HLS and HSV
// models that derive lighter, darker and contrasting colours.
//
// A plain value without locks, used on the UI thread; only the palette functions may be called from
// any thread.
#pragma once

#include "sequencer/base/objects/fobject.h"

class String;

class UColor : public CmObject {
public:
    CMOBJECT_CLASS(UColor, CmObject)

    static constexpr int32 kStandardColorCount = 33;
    // Alpha of a colour that carries no alpha of its own.
    static constexpr uint16 kNoAlpha = 0xFFFF;

    // Finds a named colour of the loaded skin and fills all four channels; false when the skin has
    // none of that name. The skin loader installs it; without one, names are read as colour texts.
    using NamedColorLookup = bool (*)(const char8* name, UColor& out);
    static void setNamedColorLookup(NamedColorLookup lookup);

    // Palette entry 0: opaque black.
    UColor();
    // Palette entry index (out of range gives entry 0).
    explicit UColor(int32 index);
    // Packed 0xAARRGGBB, each byte × 256.
    explicit UColor(uint32 packed);
    UColor(uint16 red, uint16 green, uint16 blue, uint16 alpha);
    // The skin's colour of that name, else the colour text, else fallback.
    UColor(const char8* name, const UColor& fallback);
    // From the 8-bit form of from towards to by fraction (red, green and blue only).
    UColor(const UColor& from, const UColor& to, float fraction);
    UColor(const UColor& other) = default;
    UColor& operator=(const UColor& other) = default;

    void set(uint16 red, uint16 green, uint16 blue, uint16 alpha);
    void setStandardColor(int32 index);
    void setARGB(uint32 packed);
    uint32 getARGB() const;
    // The packed form handed to draw devices, pens, brushes and bitmap generators.
    uint32 getDeviceARGB() const { return getARGB(); }

    // Packed value of palette entry index; indexes outside 0..32 give entry 0.
    static uint32 getStandardColor(int32 index);
    // Translated display name of palette entry index; outside 0..32 the text "Unknown Color".
    static const char16* getStandardColorName(int32 index);
    // The text name of palette entry index ("red"); null outside 0..32.
    static const char8* getStandardColorText(int32 index);

    // Reads a colour text into out; false (out unchanged) for null, empty or unknown text.
    static bool fromString(const char8* text, UColor& out);
    // The palette name when all four channels match an entry, else #RRGGBB for alpha 0xFFFF, else
    // #RRGGBBAA.
    void toString(String& out) const;

    // Equal packed values (low bytes ignored); false for objects that are not colours.
    bool isEqual(const CmObject* other) const override;
    // By luminance: -1 darker, +1 lighter, 0 equal. Objects that are not colours are ordered by
    // address.
    int32 compare(const CmObject* other) const override;
    // Packed value modulo size.
    uint32 hash(uint32 size) const override;
    // All four channels exactly.
    bool operator==(const UColor& other) const;
    bool operator!=(const UColor& other) const { return !(*this == other); }

    float getLuminance() const;
    bool isLight(float threshold) const;
    float getDistance(const UColor& other) const;
    bool isNear(const UColor& other, float tolerance) const;
    void invert();
    void blend(const UColor& other, float fraction);

    // Colour models over the high bytes, each component 0..255; alpha is never touched.
    void setHLS(int32 hue, int32 saturation, int32 lightness);
    void getHLS(int32& hue, int32& saturation, int32& lightness) const;
    void setHSV(int32 hue, int32 saturation, int32 value);
    void getHSV(int32& hue, int32& saturation, int32& value) const;
    int32 getHue() const;
    void setHue(int32 hue);
    int32 getSaturation() const;
    void setSaturation(int32 saturation);
    void setLightness(int32 lightness);
    int32 getHLSSaturation() const;
    void scaleLightness(float factor);
    void makeContrast(float saturationFactor);
    // The colour-transform step: hue shift in degrees, saturation and lightness in percent.
    void adjustHLS(int32 hueDegrees, int32 saturationPercent, int32 lightnessPercent);
    // Degrees and percent to 0..255 components, and back; in place, rounded up.
    static void hlsFromPercent(int32& hue, int32& saturation, int32& lightness);
    static void hlsToPercent(int32& hue, int32& saturation, int32& lightness);

    // Attributes "Red", "Green", "Blue" and "Alpha" (16-bit channel values).
    bool storeAttributes(FAttributes& attributes) override;
    // Present channels take the low 16 bits; absent ones stay; no "Alpha" gives alpha 0xFFFF.
    bool restoreAttributes(FAttributes& attributes) override;
    // Binary form: three uint16 in the order red, blue, green; no alpha.
    bool save(CmArchive& archive) override;
    // Reads the binary form and sets alpha 0xFFFF; a short read fails and changes nothing.
    bool load(CmArchive& archive) override;
    CmObject* clone() const override { return new UColor(*this); }

    uint16 red = 0;
    uint16 green = 0;
    uint16 blue = 0;
    uint16 alpha = 0;
};
