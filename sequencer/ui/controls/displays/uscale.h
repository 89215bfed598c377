// `UScale`: where the items of a one-dimensional list of items of their own sizes (the rows of a
// matrix view) start and which item lies at a position. Items beyond the list have the default
// size (20 pixels until set). With the zoomed flag, sizes and positions are multiplied by the zoom
// factor, which a `UZoomValue` holds: a slider or knob bound to it edits the factor, and the scale
// hands the value's "BeginEdit"/"EndEdit" on to its client (attribute "Scale", the scale), so one
// zoom gesture is one operation.
//
// `UZoomValue`: an integer value 0..10000 tied to a factor in [min, max] by a square law, so that
// the low factors get more control travel.
//
// Changes of the list and of the zoom tell the dependents (message 1); while they hear a zoom
// change `isZoomChanged` is true. Reference counted; main thread only.
#pragma once

#include "sequencer/ui/values/uintvalue.h"

#include <vector>

class UZoomValue : public UIntValue {
public:
    CMOBJECT_CLASS(UZoomValue, UIntValue)

    static constexpr int32 kSteps = 10000;

    // Factor 1, integer value 0 until a factor is set.
    UZoomValue(double minFactor = 0.0, double maxFactor = 1.0);
    UZoomValue(const UZoomValue& other) = default;
    CmObject* clone() const override { return new UZoomValue(*this); }

    // Clamped into the range; edit reports the change as the user's.
    void setFactor(double factor, bool edit);
    double getFactor() const { return factor; }
    // Ignored unless min < max; the factor is applied again, clamped into the new range.
    void setRange(double min, double max, bool edit);
    double getMinFactor() const { return minFactor; }
    double getMaxFactor() const { return maxFactor; }

    // The integer face: the factor follows by the square law.
    void setValue(int32 value) override;

private:
    double factor = 1.0;
    double minFactor;
    double maxFactor;
};

class UScale : public CmObject {
public:
    CMOBJECT_CLASS(UScale, CmObject)

    // The size of an item beyond the list until setDefaultSize.
    static constexpr int32 kInitialDefaultSize = 20;
    // What the dependents hear when the sizes or the zoom changed.
    static constexpr int32 kChangedMessage = 1;
    // The attribute naming the scale in the edit messages handed to the client.
    static constexpr const char8* kScaleAttribute = "Scale";

    enum Flags : int32 { kZoomed = 0x2, kZoomChanged = 0x4, kEndsValid = 0x8 };

    // Initial zoom factor, minimum and maximum factor.
    UScale(double factor = 1.0, double minFactor = 0.0, double maxFactor = 1.0);
    // The items, default size, client and flags; shares the zoom value.
    UScale(const UScale& other);
    UScale& operator=(const UScale&) = delete;
    ~UScale() override;

    CmObject* clone() const override { return new UScale(*this); }
    bool isEqual(const CmObject* other) const override;
    void notify(CmObject* sender, int32 message) override;
    // The zoom value's "BeginEdit"/"EndEdit" go on to the client.
    int32 handleMessage(FMessage* message) override;
    void onChangeDelivered(int32 message) override;

    virtual void setFactor(double factor);
    virtual double getFactor() const;
    virtual UZoomValue* getZoomValue() const { return zoomValue; }
    virtual void setRange(double min, double max);
    virtual double getMax() const;
    virtual double getMin() const;
    virtual int32 getCount() const { return static_cast<int32>(items.size()); }
    // A size below 1 is stored as 1, so that positions always divide.
    virtual void setDefaultSize(int32 size);
    virtual int32 getDefaultSize() const;
    // Appends an item; answers the count.
    virtual int32 addItem(int32 size);
    // Removes the n-th item, counting from 1.
    virtual void removeItem(int32 n);
    virtual void removeAll();
    virtual int32 getItemSize(int32 index) const;
    // The start of item n: the sizes before it, items beyond the list at the default size. True.
    virtual bool getItemStart(int32 n, int32& start) const;
    bool getItemStart(int32 n, int32& start, int32 /*unused*/) const { return getItemStart(n, start); }
    // The item covering the position (a position on an end belongs to the next item): true within
    // the list; beyond it the count plus the default sizes past the last end, and false.
    virtual bool getItemAt(int32 position, int32& index) const;
    virtual double unscale(double x) const;
    virtual int32 unscale(int32 x) const;
    virtual double scale(double x) const;
    virtual int32 scale(int32 x) const;

    void setNotify(bool on) { notifyEnabled = on; }
    void setClient(CmObject* newClient) { client = newClient; }
    void setZoomed(bool on) { flags = on ? (flags | kZoomed) : (flags & ~kZoomed); }
    bool isZoomed() const { return (flags & kZoomed) != 0; }
    bool isZoomChanged() const { return (flags & kZoomChanged) != 0; }
    void enableEditMessages(bool on);
    bool editMessagesEnabled() const;

private:
    struct Item {
        int32 size;
        int32 end;
    };

    void changed();
    void validateEnds() const;
    int64 lastEnd() const;

    mutable std::vector<Item> items;
    bool notifyEnabled = false;
    int32 defaultSize = kInitialDefaultSize;
    UZoomValue* zoomValue = nullptr;
    CmObject* client = nullptr;
    mutable int32 flags = 0;
};
