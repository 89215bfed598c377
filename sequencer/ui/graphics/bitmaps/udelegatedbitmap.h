// Bitmaps that show another bitmap's image instead of holding pixels of their own:
//
// `UDelegatedBitmap` forwards its image operations (validity, back-end bitmap, sizes, depth,
// keying, drawing into and out of it, copies) to its delegate, on which it holds a reference;
// without a delegate it behaves as an empty bitmap.
//
// `USkinBitmap` is a delegated bitmap bound to a bitmap name of the skin. It follows the skin:
// after every skin load the skin's bitmap of that name, when it is valid, becomes the delegate;
// a name the new skin lacks leaves the old delegate in place.
//
// `UAnimatedBitmap` is a delegating bitmap whose drawing an animation can take over through a
// hook object (`UBitmapDrawHook`) that its owner installs and removes; the bitmap never owns the
// hook. Its type test does not answer "UDelegatedBitmap".
//
// Copies hold their own reference to the same delegate; a skin bitmap's copy registers with the
// skin loader too, an animated bitmap's copy points to the same hook.
//
// Reference counted. Main thread.
#pragma once

#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/skin/uskinlistener.h"

class UDelegatedBitmap : public UBitmap {
public:
    CMOBJECT_CLASS(UDelegatedBitmap, UBitmap)

    // Takes a reference on delegate (may be null) and its alpha.
    explicit UDelegatedBitmap(UBitmap* delegate = nullptr);
    UDelegatedBitmap(const UDelegatedBitmap& other);
    // Releases the delegate.
    ~UDelegatedBitmap() override;

    CmObject* clone() const override { return new UDelegatedBitmap(*this); }

    bool isValid() const override;
    Graphics::IBitmap* getNativeBitmap() const override;
    int32 getWidth() const override;
    int32 getHeight() const override;
    int32 getDepth() const override;
    UBitmap* resolveBitmap() override { return this; }
    UBitmap* getDelegate() override { return delegate; }
    void setTransparentColor(const UColor& colour) override;
    bool drawFrom(UBitmap* source, const URect& src, const URect& dst, int16 mode) override;
    UBitmap* copyRect(const URect& rect) const override;
    bool draw(UDrawDevice* device, const URect& source, const URect& destination, int16 mode) override;
    bool drawWithAlpha(UDrawDevice* device, const URect& source, const URect& destination,
                       double alpha) override;

    // Takes a reference on the new delegate, releases the old one and takes the new one's alpha.
    void setDelegate(UBitmap* bitmap);
    // The delegate scaled to (size.x, size.y); null without a delegate.
    UBitmap* createScaledFromPoint(const UPoint& size, int32 quality);

protected:
    UBitmap* delegate = nullptr;
};

class USkinBitmap : public UDelegatedBitmap, public USkinListener {
public:
    CMOBJECT_CLASS(USkinBitmap, UDelegatedBitmap)

    // Registers with the skin loader and looks the name up at once.
    explicit USkinBitmap(const char8* name = nullptr);
    USkinBitmap(const USkinBitmap& other);
    ~USkinBitmap() override;

    CmObject* clone() const override { return new USkinBitmap(*this); }

    // The delegate: the skin's bitmap.
    UBitmap* resolveBitmap() override { return delegate; }

    // The skin's bitmap of the name becomes the delegate when it is valid.
    void reload();
    void skinChanged() override { reload(); }

    const String& getName() const { return name; }

private:
    String name;
};

// The drawing an animation puts in place of an animated bitmap's own.
class UBitmapDrawHook {
public:
    // True when the hook drew the bitmap's source part into destination; false lets the
    // bitmap draw itself.
    virtual bool drawAnimatedBitmap(UDrawDevice* device, const URect& source, const URect& destination) = 0;

protected:
    ~UBitmapDrawHook() = default;
};

class UAnimatedBitmap : public UDelegatedBitmap {
public:
    // The type test names "UAnimatedBitmap" and the plain bitmap's names only.
    CMOBJECT_CLASS(UAnimatedBitmap, UBitmap)

    explicit UAnimatedBitmap(UBitmap* delegate = nullptr) : UDelegatedBitmap(delegate) {}
    UAnimatedBitmap(const UAnimatedBitmap& other) = default;

    CmObject* clone() const override { return new UAnimatedBitmap(*this); }

    // The hook first; the delegate's draw when there is none or it did not draw.
    bool draw(UDrawDevice* device, const URect& source, const URect& destination, int16 mode) override;

    // Not owned; null removes it.
    void setDrawHook(UBitmapDrawHook* hook) { drawHook = hook; }
    UBitmapDrawHook* getDrawHook() const { return drawHook; }

private:
    UBitmapDrawHook* drawHook = nullptr;
};
