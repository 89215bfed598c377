// `UScale`: where the items of a one-dimensional list (the rows of a matrix view) start and
// which item lies at a position. Every item has the default size (20 pixels until set); the
// position of item n is n times that size, and a position belongs to the item that covers it.
// The zoom factor and items of their own sizes are not kept yet: the factor is always 1.
//
// A change of the default size tells the dependents (message 1). Reference counted; main thread
// only.
#pragma once

#include "sequencer/base/objects/fobject.h"

class UScale : public CmObject {
public:
    CMOBJECT_CLASS(UScale, CmObject)

    // The size of an item until setDefaultSize.
    static constexpr int32 kInitialDefaultSize = 20;
    // What the dependents hear when the sizes changed.
    static constexpr int32 kChangedMessage = 1;

    // Initial zoom factor, minimum and maximum factor; the factor stays 1.
    UScale(double factor = 1.0, double minFactor = 0.0, double maxFactor = 1.0);
    UScale(const UScale& other);
    UScale& operator=(const UScale&) = delete;
    ~UScale() override;

    CmObject* clone() const override { return new UScale(*this); }
    bool isEqual(const CmObject* other) const override;

    // A size below 1 is stored as 1, so that positions always divide. Tells the dependents on a
    // change.
    virtual void setDefaultSize(int32 size);
    virtual int32 getDefaultSize() const { return defaultSize; }
    // The number of items of their own size: none yet.
    virtual int32 getCount() const { return 0; }
    // The start of item n (n times the default size). True.
    virtual bool getItemStart(int32 n, int32& start) const;
    // The item covering the position; positions before the first item give negative indexes.
    // False: the position lies beyond the items of their own size, which every position does
    // while there are none.
    virtual bool getItemAt(int32 position, int32& index) const;

private:
    int32 defaultSize = kInitialDefaultSize;
};
