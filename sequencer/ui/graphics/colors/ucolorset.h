// `UColorSet`: a named, ordered list of colours, each with a display name, plus a list of
// default colours the user can return to (the colours users give to events and tracks, for
// example). When a colour is added the skin may replace it: the default scheme is asked for the
// colour named "ColorSet.<set>.<index>.<colour name>" (untranslated texts).
//
// Every change sends the change notification (message 1) at once, except inside a batch, which
// gathers the changes into one notification when it ends. Stored as attributes ("SetName",
// "Set", "DefSet", "FixedSize") and in binary archives; a stored colour without alpha byte is
// read as opaque.
//
// Reference counted. Main thread.
#pragma once

#include "sequencer/base/objects/fobject.h"

class String;
class UColor;

class UColorSet : public CmObject {
public:
    CMOBJECT_CLASS(UColorSet, CmObject)

    enum Flags : int16 {
        kFixedSize = 0x1,
        kColorChanged = 0x2,
        kEntriesChanged = 0x4,
        kNameChanged = 0x8,
        kBatch = 0x10,
    };

    // Empty lists; name may be null.
    explicit UColorSet(const char16* name = nullptr);
    // The four lists, the name and all flags.
    UColorSet(const UColorSet& other);
    UColorSet& operator=(const UColorSet&) = delete;
    ~UColorSet() override;

    CmObject* clone() const override { return new UColorSet(*this); }

    const String& getName() const;
    void setName(const char16* name);
    int32 getCount() const;
    int32 getDefaultCount() const;

    // Inserts at index (appends for a negative index or one not below the count); the skin's
    // colour of the new entry replaces the given one.
    void addColor(const char16* name, const UColor& colour, int32 index = -1);
    void removeAt(int32 index);
    // One notification at the end unless a batch is running.
    void removeAll();

    // White (palette entry 1) for an index out of range. A value, so two calls in one
    // expression do not overwrite each other.
    UColor getColor(int32 index) const;
    // Out of range: ignored.
    void setColor(int32 index, const UColor& colour);
    // The packed 0xAARRGGBB value; 0 out of range.
    uint32 getPackedColor(int32 index) const;
    // "Index out of range!" for an index out of range.
    const String& getColorName(int32 index) const;
    void setColorName(int32 index, const char16* name);
    // The last entry of that name (case-sensitive); false and -1 when none.
    bool findIndex(const char16* name, int32& index) const;
    UColor getColorByName(const char16* name) const;
    void setColorByName(const char16* name, const UColor& colour);
    // The first entry equal in all four 16-bit channels; -1 when none.
    int32 indexOf(const UColor& colour) const;

    uint32 getDefaultColor(int32 index) const;
    const String& getDefaultColorName(int32 index) const;
    // The defaults become a copy of the current entries.
    void storeDefaults();
    // Back to the defaults with one notification.
    void resetToDefaults();

    // Each colour's HLS saturation or lightness moved by n, kept within 0..255.
    void increaseSaturation(int32 n);
    void decreaseSaturation(int32 n);
    void increaseLightness(int32 n);
    void decreaseLightness(int32 n);

    bool isFixedSize() const { return (flags & kFixedSize) != 0; }
    void setFixedSize(bool state);
    int16 getFlags() const { return flags; }

    // On gathers changes; off sends one notification for what was gathered.
    void setBatch(bool on);
    // Outside a batch: the notification for gathered changes.
    void flushChanges();

    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;
    bool save(CmArchive& archive) override;
    bool load(CmArchive& archive) override;

private:
    struct Lists;
    void changed(int16 bit);
    void adjustHLS(int64 saturationStep, int64 lightnessStep);

    Lists* lists;
    int16 flags = 0;
};
