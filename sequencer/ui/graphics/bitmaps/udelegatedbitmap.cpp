/*
 * Forwards image calls to a delegate held by reference, and answers null, false, zero or a fixed
 * depth when there is none. setDelegate swaps the delegate after construction; the skin bitmap
 * reaches it through reload, while the animated bitmap offers each draw to a hook before the
 * shared forwarding. Alpha is copied when a delegate is taken, so a later change of the delegate's
 * alpha does not reach this object's own value.
 */
#include "sequencer/ui/graphics/bitmaps/udelegatedbitmap.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/ui/skin/uidescription.h"
#include "sequencer/ui/skin/uiwizard.h"

CMOBJECT_REGISTER(UDelegatedBitmap, UBitmap, 0)
CMOBJECT_REGISTER(USkinBitmap, UDelegatedBitmap, 0)
CMOBJECT_REGISTER(UAnimatedBitmap, UBitmap, 0)

// --- UDelegatedBitmap ---

UDelegatedBitmap::UDelegatedBitmap(UBitmap* bitmap) : delegate(bitmap) {
    if (!delegate) return;
    delegate->addRef();
    alpha = delegate->getAlpha();
}

// The base is built empty and the needed fields are carried over one by one. alpha comes from
// other, not from the delegate, since the two may differ by now; size matters to sections, whose
// getters report it.
UDelegatedBitmap::UDelegatedBitmap(const UDelegatedBitmap& other) : UBitmap(), delegate(other.delegate) {
    alpha = other.alpha;
    size = other.size;
    keyApplied = other.keyApplied;
    if (delegate) delegate->addRef();
}

UDelegatedBitmap::~UDelegatedBitmap() {
    if (delegate) delegate->release();
}

void UDelegatedBitmap::setDelegate(UBitmap* bitmap) {
    // The new reference comes first: if the same bitmap is passed again and this object holds its
    // last reference, releasing first would destroy it before it is stored.
    if (bitmap) bitmap->addRef();
    if (delegate) delegate->release();
    delegate = bitmap;
    // Removing the delegate with null keeps the last alpha.
    if (delegate) alpha = delegate->getAlpha();
}

bool UDelegatedBitmap::isValid() const {
    return delegate && delegate->isValid();
}

Graphics::IBitmap* UDelegatedBitmap::getNativeBitmap() const {
    return delegate ? delegate->getNativeBitmap() : nullptr;
}

int32 UDelegatedBitmap::getWidth() const {
    return delegate ? delegate->getWidth() : 0;
}

int32 UDelegatedBitmap::getHeight() const {
    return delegate ? delegate->getHeight() : 0;
}

int32 UDelegatedBitmap::getDepth() const {
    return delegate ? delegate->getDepth() : 32;
}

void UDelegatedBitmap::setTransparentColor(const UColor& colour) {
    if (delegate) delegate->setTransparentColor(colour);
}

bool UDelegatedBitmap::drawFrom(UBitmap* source, const URect& src, const URect& dst, int16 mode) {
    return delegate && delegate->drawFrom(source, src, dst, mode);
}

UBitmap* UDelegatedBitmap::copyRect(const URect& rect) const {
    return delegate ? delegate->copyRect(rect) : nullptr;
}

bool UDelegatedBitmap::draw(UDrawDevice* device, const URect& source, const URect& destination, int16 mode) {
    return delegate && delegate->draw(device, source, destination, mode);
}

bool UDelegatedBitmap::drawWithAlpha(UDrawDevice* device, const URect& source, const URect& destination,
                                     double drawAlpha) {
    return delegate && delegate->drawWithAlpha(device, source, destination, drawAlpha);
}

UBitmap* UDelegatedBitmap::createScaledFromPoint(const UPoint& scaled, int32 quality) {
    if (!delegate) return nullptr;
    const int32 extent[2] = {scaled.x, scaled.y};
    return delegate->createScaled(extent, quality);
}

// --- USkinBitmap ---

USkinBitmap::USkinBitmap(const char8* bitmapName) : name(bitmapName ? bitmapName : "") {
    // A bitmap made after a skin load would otherwise stay empty until the next one.
    reload();
}

// No lookup here: the copy shares the other's delegate until its own reload finds a valid bitmap.
USkinBitmap::USkinBitmap(const USkinBitmap& other)
    : UDelegatedBitmap(other), USkinListener(other), name(other.name) {}

USkinBitmap::~USkinBitmap() = default;

void USkinBitmap::reload() {
    UIWizard* wizard = UIWizard::current();
    UIDescription* description = wizard ? wizard->getDescription() : nullptr;
    // Without a current skin description the delegate stays as it is, which during construction
    // means none.
    if (!description) return;
    UBitmap* found = description->findBitmap(name.text8(), 1);
    if (found && found->isValid()) setDelegate(found);
}

// --- UAnimatedBitmap ---

bool UAnimatedBitmap::draw(UDrawDevice* device, const URect& source, const URect& destination, int16 mode) {
    // The hook is not told the mode; it only reaches the delegate's drawing.
    if (drawHook && drawHook->drawAnimatedBitmap(device, source, destination)) return true;
    return UDelegatedBitmap::draw(device, source, destination, mode);
}
