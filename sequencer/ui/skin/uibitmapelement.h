// The bitmap resources of a skin description.
//
// `UIBitmapElement` ("bitmap", kind 8, a kind of "res"): a bitmap of the skin's resources with
// its file path, its colour-group bits and the `UBitmap` built for it, which the element keeps
// (one reference) until it is replaced or the element goes. Code that builds descriptions makes
// one with a name and a path and hands it its bitmap. Its kinds are "filmstrip" (frames of one
// size), "dbitmap" and "section" (a part of another bitmap).
//
// Owned by their parent element. Main thread.
#pragma once

#include "sequencer/base/values/frect.h"
#include "sequencer/ui/skin/uiresourceelements.h"

class UBitmap;
class UIAttributeList;

class UIBitmapElement : public UIResElement {
public:
    explicit UIBitmapElement(const char16* name = nullptr, const char16* path = nullptr);
    ~UIBitmapElement() override;

    void readAttributes(const UIAttributeList& attributes) override;
    void writeAttributes(UIAttributeList& attributes) const override;
    UIElement* createInstance() const override;
    int32 getKind() const override { return kBitmap; }
    bool isKindOf(int32 kind) const override { return kind == kBitmap || UIResElement::isKindOf(kind); }

    // Colour-group flags in bits 0 to 8, one colour-group value in bits 16 and 17.
    int32 getGroup() const { return group; }
    void setGroup(int32 value) { group = value; }

    // The built bitmap, borrowed; null until one is built or set.
    UBitmap* getBitmap() const { return bitmap; }
    // Releases the old bitmap and keeps a reference on the new one (null clears).
    void setBitmap(UBitmap* built);

private:
    int32 group = 0;
    UBitmap* bitmap = nullptr;
};

// "filmstrip" (kind 9).
class UIFilmStripElement : public UIBitmapElement {
public:
    void readAttributes(const UIAttributeList& attributes) override;
    void writeAttributes(UIAttributeList& attributes) const override;
    // Valid when "path" is set and the frame count is above 0.
    bool isValid() const override;
    UIElement* createInstance() const override;
    int32 getKind() const override { return kFilmStrip; }
    bool isKindOf(int32 kind) const override { return kind == kFilmStrip || UIBitmapElement::isKindOf(kind); }

    // The number of frames ("framecount").
    int32 getFrameCount() const { return frameCount; }
    void setFrameCount(int32 value) { frameCount = value; }

private:
    int32 frameCount = 0;
};

// "dbitmap" (kind 10).
class UIDBitmapElement : public UIBitmapElement {
public:
    void readAttributes(const UIAttributeList& attributes) override;
    void writeAttributes(UIAttributeList& attributes) const override;
    UIElement* createInstance() const override;
    int32 getKind() const override { return kDBitmap; }
    bool isKindOf(int32 kind) const override { return kind == kDBitmap || UIBitmapElement::isKindOf(kind); }
};

// "section" (kind 13).
class UISectionElement : public UIBitmapElement {
public:
    void readAttributes(const UIAttributeList& attributes) override;
    void writeAttributes(UIAttributeList& attributes) const override;
    // Valid when "path" is set and the rectangle is not empty.
    bool isValid() const override;
    UIElement* createInstance() const override;
    int32 getKind() const override { return kSection; }
    bool isKindOf(int32 kind) const override { return kind == kSection || UIBitmapElement::isKindOf(kind); }

    // The part of the bitmap it shows.
    const FRect& getRect() const { return rect; }
    void setRect(const FRect& value) { rect = value; }

private:
    FRect rect;
};
