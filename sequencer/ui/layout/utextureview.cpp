/*
 * Draws a texture where a view would draw its subviews: the override opens a port for the view,
 * passes the client and update rectangles to the texture and never calls the base method.
 */
#include "sequencer/ui/layout/utextureview.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"
#include "sequencer/ui/layout/utexture.h"

CMOBJECT_REGISTER(UTextureView, UView, 0)
CMOBJECT_REGISTER(UTextureImageView, UTextureView, 0)

UTextureView::UTextureView() = default;

UTextureView::UTextureView(const URect& frame, UTexture* texture) : UView(frame, nullptr), texture(texture) {}

UTextureView::UTextureView(const UTextureView& other) : UView(other), texture(other.texture) {
    if (texture) texture->addRef();
}

UTextureView::~UTextureView() {
    if (texture) texture->release();
}

bool UTextureView::drawSubViews(const URect& update) {
    if (!texture) return true;
    UDrawPort port(this);
    URect client;
    getClientSize(client);
    texture->draw(port, *this, client, update);
    return true;
}

// The new texture's first reference passes straight to the base, which releases it in its
// destructor.
UTextureImageView::UTextureImageView(const URect& frame, UBitmap* bitmap, int32 alpha)
    : UTextureView(frame, new UPlainTexture(bitmap, alpha)) {}
