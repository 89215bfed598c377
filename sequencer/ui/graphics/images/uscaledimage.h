// The image views that scale their bitmap into the view (made by `UImage::create` from the skin's
// image styles); each replaces only the drawing of `UImage` and, where it keeps derived data, the
// frame operations.
//
// `UScaledImage`: the bitmap stretched over the view, or with "keepaspect" fitted into it (at
// natural size when it fits, else scaled down keeping its proportions), centred.
// `UScaledMarginImage`: a nine-part frame with fixed corners whose edges and centre are
// stretched. The five stretched pieces are sections of the bitmap shown, held as uses of the
// `SectionCache` while the view shows that bitmap, so views showing one bitmap with one set of
// margins share them. Margins adding up to 0 are taken as 18 on every side.
// `USnapScaledImage`: the bitmap scaled to the view's width (mode 9, "hcachescale") or height
// (mode 10, "vcachescale") rounded up to the next multiple of 32, through the derived-bitmap
// cache, so resizing reuses one scaled copy over a range of sizes; it keeps the bitmap it was
// made with whatever the frames show.
//
// Main thread only.
#pragma once

#include "sequencer/ui/graphics/images/uimage.h"
#include "sequencer/win/urect.h"

#include <memory>

struct DerivedBitmapSpec;

class UScaledImage : public UImage {
public:
    CMOBJECT_CLASS(UScaledImage, UImage)

    UScaledImage() = default;
    // style: the bits above the low 16 ("keepaspect").
    UScaledImage(const URect& rect, UBitmap* bitmap, int32 style);
    UScaledImage(const UScaledImage& other);
    CmObject* clone() const override { return new UScaledImage(*this); }

    bool drawFrame(const URect& update) override;
    // A resize redraws everything.
    bool resized(const URect& oldClient) override;
    int32 getStyle() const { return style; }

private:
    int32 style = 0;
};

class UScaledMarginImage : public UImage {
public:
    CMOBJECT_CLASS(UScaledMarginImage, UImage)

    enum Section : int32 { kTop = 0, kLeft = 1, kCentre = 2, kRight = 3, kBottom = 4, kSectionCount = 5 };

    UScaledMarginImage() = default;
    UScaledMarginImage(const URect& rect, UBitmap* bitmap, int32 style, const URect& margins);
    // Its own uses of the same sections.
    UScaledMarginImage(const UScaledMarginImage& other);
    ~UScaledMarginImage() override;
    CmObject* clone() const override { return new UScaledMarginImage(*this); }

    // A bitmap shown other than the sections' source gives them back and takes its own.
    bool selectFrame(int16 index) override;
    bool setBitmap(UBitmap* bitmap) override;
    void removeAllFrames() override;
    bool drawFrame(const URect& update) override;
    void updateClientRect() override;

    // The rectangle of section index in the bitmap, for margins (ml, mt, mr, mb).
    static FRect sectionRect(int32 index, int32 width, int32 height, const FRect& margins);
    // Borrowed; null when none is held.
    UBitmap* getSection(int32 index) const;
    UBitmap* getSectionSource() const { return sectionSource; }
    const URect& getMargins() const { return margins; }

private:
    void releaseSections();
    void acquireSections();

    CmArray sections{5, 5};
    URect margins;
    int32 style = 0;
    UBitmap* sectionSource = nullptr;
    // The source's size when the sections were cut: they go back under the keys they were taken
    // with, even after the source (a delegating bitmap) has changed its size.
    int32 sourceWidth = 0;
    int32 sourceHeight = 0;
};

class USnapScaledImage : public UImage {
public:
    CMOBJECT_CLASS(USnapScaledImage, UImage)

    enum Mode : int32 { kSnapWidth = 9, kSnapHeight = 10 };

    USnapScaledImage();
    USnapScaledImage(const URect& rect, UBitmap* bitmap, int32 mode);
    USnapScaledImage(const USnapScaledImage& other);
    ~USnapScaledImage() override;
    CmObject* clone() const override { return new USnapScaledImage(*this); }

    bool drawFrame(const URect& update) override;

    const DerivedBitmapSpec& getSpec() const { return *spec; }
    int32 getMode() const { return mode; }

private:
    std::unique_ptr<DerivedBitmapSpec> spec;
    int32 mode = kSnapWidth;
};
