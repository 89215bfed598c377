// `UFont`: the text resource of draw devices: face name, size, style bits, background mode and
// colour. It stands for a font face of the graphics back end, which it asks the process-wide
// `UFontFaceCache` for on first use and keeps (counted) until the face name, size or style
// change. The six standard fonts map the portable face names of skin files to platform faces.
//
// `UFontFaceCache`: the process-wide list of back-end faces by (face name, size, style), at most
// 50 entries; the 51st distinct request empties it first.
//
// Main thread, like every drawing object.
#pragma once

#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/graphics/colors/ucolor.h"

class URect;
namespace Graphics {
class IFontCollection;
class IFontFace;
class IFontFamily;
} // namespace Graphics

// Height, ascent, descent and leading of a font, in pixels.
struct UFontMetrics {
    int32 height = 0;
    int32 ascent = 0;
    int32 descent = 0;
    int32 leading = 0;
};

class UFont : public CmObject {
public:
    CMOBJECT_CLASS(UFont, CmObject)

    enum Style : int16 {
        kBold = 0x1,
        kItalic = 0x2,
        kUnderline = 0x4,
        kStrikeout = 0x8,
        kAntiAliased = 0x100,
        kMonoSpacing = 0x200,
    };
    // Text background modes.
    enum Mode : int16 { kTransparent = 0, kOpaque = 1 };
    static constexpr int32 kStandardFontCount = 6;

    // Size 12, style 0, transparent, black, no face name.
    UFont();
    // The platform face of a standard index (outside 0..5: index 1); an alpha other than exactly
    // 1.0 becomes the colour's alpha channel.
    UFont(int32 standardIndex, int32 size, int16 style, int16 mode, float alpha);
    UFont(const char16* faceName, int32 size, int16 style, int16 mode, float alpha);
    // Colour, face, mode and style of the template (null: "System" 12, black), then the size.
    UFont(const UFont* templateFont, int32 size);
    // Shares the other font's back-end face.
    UFont(const UFont& other);
    UFont& operator=(const UFont& other);
    ~UFont() override;
    // Face names (case-sensitive), mode, size, style and colour.
    bool operator==(const UFont& other) const;
    bool operator!=(const UFont& other) const { return !(*this == other); }

    CmObject* clone() const override { return new UFont(*this); }

    void setFaceName(const char16* name);
    const String& getFaceName() const { return faceName; }
    void setStandardFace(int32 index);
    void setSize(int32 value);
    int32 getSize() const { return size; }
    void setStyle(int16 value);
    int16 getStyle() const { return style; }
    void addStyle(int16 bits);
    void removeStyle(int16 bits);
    // The background mode keeps the back-end face.
    void setMode(int16 value) { mode = value; }
    int16 getMode() const { return mode; }
    void setColor(const UColor& value) { colour = value; }
    const UColor& getColor() const { return colour; }

    // The cached back-end face, asked from the face cache when there is none or when the process
    // factory changed since it was taken (a face of one back end draws nothing through another);
    // borrowed, may be null.
    Graphics::IFontFace* getPlatformFont() const;
    // Replaces the face and takes its family name, size (truncated) and bold and italic bits.
    void setPlatformFont(Graphics::IFontFace* font);
    // False (unchanged) when the back end has no such face.
    bool setFont(const char16* name, int32 size, int16 style);
    // The face of the back end's family at that index; false (unchanged) for a negative index or
    // without factory, collection, family or face.
    bool setFontFamily(int32 familyIndex, int32 size, int16 style);
    // Width in pixels, rounded up; without a face the character count times the size.
    int32 getStringWidth(const char16* text) const;
    // 0 when done. Without a face: height 10, ascent 7, descent 3, leading 3.
    tresult getFontMetrics(UFontMetrics& out) const;
    // out = (0, 0, width, ascent + descent); answers the width.
    int32 getStringExtent(const char16* text, URect& out) const;
    // The bits the back end draws: bold and italic.
    int16 getPlatformStyle() const { return static_cast<int16>(style & 3); }

    // Index of the portable face name (case ignored), else -1.
    static int32 findStandardFont(const char8* text);
    // Portable and platform face names of 0..5, else null.
    static const char16* getStandardFontName(int32 index);
    static const char16* getStandardFace(int32 index);
    // The graphics factory's font collection (the factory is made on demand); borrowed, may be
    // null.
    static Graphics::IFontCollection* getFontCollection();
    // Index of the collection's first family of exactly that name, else -1.
    static int32 findFontFamily(const char16* name);
    // Registers the fonts of the program's "fonts" folder with the back end, once. False while
    // there is no UI controller, factory or font collection, or when the back end added none.
    static bool loadFonts();

private:
    void dropPlatformFont() const;

    int32 size = 12;
    int16 style = 0;
    int16 mode = kTransparent;
    UColor colour;
    String faceName;
    mutable Graphics::IFontFace* platformFont = nullptr;
    // The face cache's back-end generation platformFont was taken in.
    mutable uint32 faceGeneration = 0;
};

class UFontFaceCache {
public:
    static constexpr int32 kMaxEntries = 50;

    // Borrowed from the cache; an empty face name asks the family "default", or the standard
    // sans-serif face ("Arial") when the back end has no family "default". Null when the back
    // end has no such face.
    static Graphics::IFontFace* getFont(const char16* faceName, int32 size, int16 style);
    // As getFont with the family's name as the key, the face made by that family.
    static Graphics::IFontFace* getFontForFamily(Graphics::IFontFamily* family, int32 size, int16 style);
    // Releases every face; true.
    static bool clear();
    // The process factory changed: releases every face (while the back end that made them still
    // lives) and counts a new generation, so that fonts holding a face of the old back end ask
    // again.
    static void backEndChanged();
    static int32 countEntries();
};
