// `FilterBase`: what every bitmap filter shares. It keeps the filter's named input parameters
// (the source "Bitmap" first, then the filter's own, each a float, an integer or an object),
// checks every new value against the kind of the old one, renders on the first read of the output
// parameter "Bitmap" and keeps that result until a parameter changes. Filters subclass it with
// their own `initParameters` and `render`; all of them answer "FilterBase" as their class name.
//
// The source and result bitmaps belong to the back end of the host factory the filter was made
// for; a filter without a host renders nothing it would have to make. Reference counted; used on
// the thread that prepares bitmaps (the main thread); no locks.
#pragma once

#include "sequencer/ui/graphics/bitmaps/bitmapfilterfactory.h"
#include "sequencer/ui/graphics/bitmaps/ubitmapaccessor.h"

struct FTaggedValue;
namespace Graphics {
class IBitmap;
class IFactory;
} // namespace Graphics

class FilterBase : public FObject, public IBitmapFilter {
public:
    FOBJECT_TYPE(FilterBase, FObject)

    // Takes a reference on host (may be null); withBitmap adds the input parameter "Bitmap" with
    // an empty object value.
    FilterBase(Graphics::IFactory* host, bool withBitmap);
    // Releases the parameter values, the host and the result.
    ~FilterBase() override;
    FilterBase(const FilterBase&) = delete;
    FilterBase& operator=(const FilterBase&) = delete;

    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    int32 getParameterCount(int32 direction) override;
    const char8* getParameterName(int32 index, int32 direction) override;
    int32 getParameterType(int32 index, int32 direction) override;
    // The value must be of the current value's kind (integer, float or object; ownership aside);
    // an object must be a bitmap where a bitmap is held, a vector where a vector is held. A value
    // taken drops the cached result.
    tresult setParameter(const char8* name, const FTaggedValue& value) override;
    // Input: a copy of the named value. Output ("Bitmap" only): the result, rendered when there
    // is none, as an object value without an added reference; 0x80004005 when nothing renders.
    tresult getParameter(const char8* name, FTaggedValue& out, int32 direction) override;

    // Appends the filter's own parameters with their defaults; called once, right after
    // construction, by the filter's creator.
    virtual void initParameters() {}

protected:
    // Computes the result (setResult) from the current parameters; may leave none.
    virtual void render() {}

    void addFloatParameter(const char8* name, double value);
    void addIntParameter(const char8* name, uint32 value);
    // Takes over one reference on object.
    void addObjectParameter(const char8* name, FUnknown* object);

    // The named input value; the empty value for an unknown name.
    const FTaggedValue& findParameter(const char8* name) const;
    // The named value read as a filter reads it: a float only from a float value, an integer's
    // low 32 bits only from an integer value, an object only from an object value; else 0/null.
    double findFloat(const char8* name) const;
    uint32 findInt(const char8* name) const;
    FUnknown* findObject(const char8* name) const;
    // The x and y of the named parameter's vector; false when its object is no vector.
    bool findVector(const char8* name, double& x, double& y) const;

    // The "Bitmap" parameter as a back-end bitmap, borrowed (the parameter keeps it); null when
    // it is empty or not a bitmap.
    Graphics::IBitmap* getSourceBitmap() const;
    // A new bitmap of the host's back end (one reference for the caller) of the source's size, or
    // of width x height; null without a host, without a source for the source's size, or when
    // the back end refuses.
    Graphics::IBitmap* createResultBitmap() const;
    Graphics::IBitmap* createResultBitmap(double width, double height) const;
    // Replaces the result, taking over the reference on bitmap (may be null).
    void setResult(Graphics::IBitmap* bitmap);
    Graphics::IBitmap* getResult() const { return result; }

    // Makes the result of the source's size and writes map(pixel) for each pixel of source, both
    // read and written with straight alpha; nothing when no result can be made.
    template <typename PixelMap> void mapPixelsStraight(Graphics::IBitmap* source, PixelMap&& map) {
        setResult(createResultBitmap());
        if (!getResult()) return;
        UBitmapAccessor from(source, UBitmapAccessor::kReadStraight);
        UBitmapAccessor to(getResult(), UBitmapAccessor::kWriteStraight);
        walkPixels(from, to,
                   [&](const uint8* in, uint8* out) { to.writePixel(out, map(from.readPixel(in))); });
    }

    // The parallel walk of two accessors: hands each pair of pixel addresses to pixel, both
    // cursors stepping together, until either has passed its last row.
    template <typename PixelFunction>
    static void walkPixels(UBitmapAccessor& source, UBitmapAccessor& target, PixelFunction&& pixel) {
        uint8* from = source.getData();
        uint8* to = target.getData();
        while (from && to) {
            pixel(from, to);
            from = source.next();
            to = target.next();
        }
    }

private:
    struct Parameters;

    int32 indexOf(const char8* name) const;

    Graphics::IBitmap* result = nullptr;
    Graphics::IFactory* host;
    Parameters* parameters;
};

namespace filterpixels {

// The low 8 bits of value truncated toward zero (0 for what is not a number); a byte result of
// the filters that do not clamp.
inline uint8 lowByte(double value) {
    // Past 2^62 every double is a multiple of 1024, so its low byte is 0.
    if (!(value > -4.6e18 && value < 4.6e18)) return 0;
    return uint8(int64(value));
}

} // namespace filterpixels
