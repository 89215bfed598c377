// `USprite`: a piece of drawing that floats above a view and follows the mouse during a drag (a
// row position being chosen in a matrix view, a column being moved). While shown it keeps an
// overlay view (`USpriteView`) at the top of the view's window, so that its drawing lies above
// all other views but stays inside the visible part of the view; the draw function paints it,
// with the port's origin at the sprite's top left.
//
// The sprite follows its view when that moves (message 12). The overlay holds no reference on
// the sprite; the sprite holds one on its overlay while shown. Main thread only.
#pragma once

#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/views/uview.h"
#include "sequencer/win/urect.h"

class UDrawPort;
class USprite;
class USpriteView;

using SpriteDrawFunction = void (*)(UDrawPort& port, USprite& sprite);

class USprite : public CmObject {
public:
    CMOBJECT_CLASS(USprite, CmObject)

    // rect in the view's client coordinates; reference is the point of rect that moveTo places.
    // A view outside a window keeps the rectangle as given and a zero offset.
    USprite(UView* view, const URect& rect, SpriteDrawFunction draw, const UPoint& reference,
            void* userData = nullptr);
    // The copy starts hidden.
    USprite(const USprite& other);
    USprite& operator=(const USprite&) = delete;
    // Hides first.
    ~USprite() override;

    CmObject* clone() const override { return new USprite(*this); }
    // The view moved (12): the overlay follows without redraw.
    void notify(CmObject* sender, int32 message) override;

    // Adds the overlay to the view's window; nothing without a window or when shown.
    void show();
    void hide();
    bool isShown() const { return overlay != nullptr; }
    // where in the view's client coordinates: the reference point goes there.
    void moveTo(const UPoint& where);
    void setDrawFunction(SpriteDrawFunction function);
    void setUserData(void* data) { userData = data; }
    void* getUserData() const { return userData; }
    // The top left in the view's client coordinates, and the size at (0, 0).
    const UPoint& getPosition() const { return position; }
    const URect& getSize() const { return size; }
    UView* getView() const { return view; }
    USpriteView* getOverlay() const { return overlay; }
    // Draws through the draw function (nothing without one).
    void draw(UDrawPort& port);

private:
    void place(bool redraw);

    SpriteDrawFunction drawFunction;
    void* userData;
    URect size;
    UPoint offset;
    UPoint position;
    UView* view;
    USpriteView* overlay = nullptr;
};

// The view a shown sprite adds to its window; it draws the sprite.
class USpriteView : public UView {
public:
    CMOBJECT_CLASS(USpriteView, UView)

    USpriteView(const URect& frame, USprite* sprite);
    USpriteView(const USpriteView& other) : UView(other), sprite(other.sprite) {}

    CmObject* clone() const override { return new USpriteView(*this); }
    bool drawSubViews(const URect& update) override;
    // A sprite lies over the views below it without taking their clicks.
    bool hitTest(const UPoint&) const override { return false; }

    USprite* getSprite() const { return sprite; }
    void forgetSprite() { sprite = nullptr; }

private:
    USprite* sprite;
};
