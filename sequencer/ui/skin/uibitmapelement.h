// The bitmap resources of a skin description.
//
// `UIBitmapElement` ("bitmap", kind 8, a kind of "res"): a bitmap of the skin's resources (or of
// its header, such as "Preview-Bitmap") with its file path, its colour settings ("mask": the
// colour keyed out, "colorize": the tint, "alpha": the opacity 0 to 255, -1 when not set), its
// colour-group bits and the `UBitmap` built for it, which the element keeps (one reference)
// until it is read again, replaced or the element goes. Code that builds descriptions makes one
// with a name and a path and hands it its bitmap. Its kinds:
// - "filmstrip": frames of one size, stacked vertically or side by side ("framecount",
//   "defaultframe", "framealign", "interval": 0 or less gives 100);
// - "dbitmap": drawn as nine parts around a centre rectangle, repeated or stretched ("style"
//   "hrepeat", "vrepeat"; "center" as x, y, width, height);
// - "section": a rectangle of a bitmap ("rect" as left, top, right, bottom, else "size" as x, y,
//   width, height); with "reference" in its data it keeps drawing from its source.
// Film strips, dbitmaps and sections take their source from the skin file named by "path" when
// the skin's files hold one, else from the bitmap resource of that name. The data word
// "temporary" marks a bitmap that preloading reads once and drops again.
//
// `build` makes the bitmap on the first request: every file is read through the skin's file
// system (which keeps names inside the skin); a missing file, an image that does not decode or a
// missing source gives null, and the next request tries again. A bitmap whose sources lead back
// to itself gives null.
//
// Owned by their parent element. Main thread.
#pragma once

#include "sequencer/base/values/frect.h"
#include "sequencer/ui/skin/uiresourceelements.h"

class FFileSystem;
class UBitmap;
class UIAttributeList;
struct UIKeyword;

class UIBitmapElement : public UIKindElement<UIBitmapElement, UIElement::kBitmap, UIResElement> {
public:
    explicit UIBitmapElement(const char16* name = nullptr, const char16* path = nullptr);
    ~UIBitmapElement() override;

    void readAttributes(const UIAttributeList& attributes) override;

    // Colour texts; empty when not set.
    const String& getMask() const { return *mask; }
    const String& getColorize() const { return *colorize; }
    // 0 to 255 as read (a larger value is kept); -1 when not set.
    int16 getAlpha() const { return alpha; }
    // Colour-group flags in bits 0 to 8, one colour-group value in bits 16 and 17.
    int32 getGroup() const { return group; }
    void setGroup(int32 value) { group = value; }
    // The data words "temporary" and "reference" count anywhere in the data text.
    bool isTemporary() const;
    bool isReference() const;

    // The built bitmap, borrowed; null until one is built or set.
    UBitmap* getBitmap() const { return bitmap; }
    // Releases the old bitmap and keeps a reference on the new one (null clears).
    void setBitmap(UBitmap* built);
    // Hands the built bitmap's reference to the caller and forgets it; null when none.
    UBitmap* takeBitmap();

    // The element's bitmap, built on the first call by the element's exact kind and kept
    // (borrowed); files is the skin's file system (null: no file is read), description
    // answers the bitmap resources named as sources. flag is handed on to the sources.
    UBitmap* build(const UIDescription& description, FFileSystem* files, int32 flag);

protected:
    // The bitmap of the file "path" with the colour settings applied, kept in the element;
    // null without files, for a missing file or an image that does not decode.
    UBitmap* buildFileBitmap(FFileSystem* files);
    // The source of a derived bitmap: the element's own file when files hold "path", else the
    // bitmap resource of that name (borrowed). fromFile tells which: a file bitmap is the
    // element's own until the derived bitmap takes it over.
    UBitmap* findSource(const UIDescription& description, FFileSystem* files, int32 flag, bool& fromFile);
    // Opacity, tint and key colour, as far as they are set and parse.
    void applyColorSettings(UBitmap& target) const;

private:
    UBitmap* buildDerived(const UIDescription& description, FFileSystem* files, int32 flag);

    String* mask;
    String* colorize;
    int16 alpha = -1;
    int32 group = 0;
    UBitmap* bitmap = nullptr;
    // Set while build runs, so that a source chain that leads back here ends.
    bool building = false;
};

// "filmstrip" (kind 9).
class UIFilmStripElement : public UIKindElement<UIFilmStripElement, UIElement::kFilmStrip, UIBitmapElement> {
public:
    // "framealign": "vertical" 0, "horizontal" 1.
    static const UIKeyword kAlignWords[];

    void readAttributes(const UIAttributeList& attributes) override;
    // Valid when "path" is set and the frame count is above 0.
    bool isValid() const override;

    // The number of frames ("framecount").
    int32 getFrameCount() const { return frameCount; }
    void setFrameCount(int32 value) { frameCount = value; }
    int32 getDefaultFrame() const { return defaultFrame; }
    // 0 vertical, 1 horizontal.
    int32 getFrameAlign() const { return frameAlign; }
    // Milliseconds between frames.
    int32 getInterval() const { return interval; }

private:
    int32 frameCount = 0;
    int32 defaultFrame = 0;
    int32 frameAlign = 0;
    int32 interval = 0;
};

// "dbitmap" (kind 10).
class UIDBitmapElement : public UIKindElement<UIDBitmapElement, UIElement::kDBitmap, UIBitmapElement> {
public:
    // "style": "hrepeat" 1, "vrepeat" 2.
    static const UIKeyword kStyleWords[];

    void readAttributes(const UIAttributeList& attributes) override;

    int32 getStyle() const { return style; }
    const FRect& getCenter() const { return center; }

private:
    int32 style = 0;
    FRect center;
};

// "section" (kind 13).
class UISectionElement : public UIKindElement<UISectionElement, UIElement::kSection, UIBitmapElement> {
public:
    void readAttributes(const UIAttributeList& attributes) override;
    // Valid when "path" is set and the rectangle is not empty.
    bool isValid() const override;

    // The part of the bitmap it shows.
    const FRect& getRect() const { return rect; }
    void setRect(const FRect& value) { rect = value; }

private:
    FRect rect;
};
