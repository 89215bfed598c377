// `UDrawDevice`: the drawing vocabulary of the user interface. Every view draws through one, in
// integer coordinates, with a current pen, brush and font: through its `UDrawPort`, which turns
// the view's coordinates into the window's and forwards to the window's device.
//
// `UPhysicalDrawDevice`: a draw device over a back-end device of the graphics factory; `UScreen`
// binds it to a window or a drawing context. Without a back-end device every drawing does
// nothing and the setters only keep their values.
//
// Main thread only.
#pragma once

#include "sequencer/ui/graphics/ubrush.h"
#include "sequencer/ui/graphics/ufont.h"
#include "sequencer/ui/graphics/upen.h"
#include "sequencer/win/urect.h"

class UPoint;
class UWindow;
namespace Graphics {
class IDrawDevice;
} // namespace Graphics

class UDrawDevice : public CmObject {
public:
    CMOBJECT_CLASS(UDrawDevice, CmObject)

    // Text alignment of drawString: bit 0 left, else bit 1 right, else centred; 0x10 top, else
    // 0x20 bottom, else centred vertically.
    enum Align : int32 { kLeft = 0x1, kRight = 0x2, kTop = 0x10, kBottom = 0x20 };

    virtual void lineTo(const UPoint& p) = 0;
    virtual void moveTo(const UPoint& p) = 0;
    virtual void moveBy(const UPoint& delta) = 0;
    // The pixels become fully transparent.
    virtual void clearRect(const URect& rect) = 0;
    virtual void frameRect(const URect& rect) = 0;
    virtual void fillRect(const URect& rect) = 0;
    virtual void setStandardPen(int32 paletteIndex) = 0;
    virtual void setPen(const UPen& pen) = 0;
    virtual const UPen& getPen() const = 0;
    virtual void setStandardBrush(int32 paletteIndex) = 0;
    virtual void setBrush(const UBrush& brush) = 0;
    virtual const UBrush& getBrush() const = 0;
    virtual void setFont(const UFont& font) = 0;
    virtual const UFont& getFont() const = 0;
    // p: the start of the baseline.
    virtual void drawText(const char16* text, const UPoint& p) = 0;
    // flags: the alignment bits; inset narrows the box on the left and the right.
    virtual void drawString(const char16* text, const URect& box, int32 flags, int32 inset) = 0;
    virtual int32 getStringWidth(const char16* text) = 0;
    virtual int32 getStringExtent(const char16* text, URect& out) = 0;
    virtual void getFontMetrics(UFontMetrics& out) = 0;
    virtual void setClipRect(const URect& rect) = 0;
    virtual void getClipRect(URect& out) const = 0;
};

class UPhysicalDrawDevice : public UDrawDevice {
public:
    CMOBJECT_CLASS(UPhysicalDrawDevice, UDrawDevice)

    // The clip of a new device and of reset.
    static constexpr FRect kNoClip{-30000, -30000, 30000, 30000};

    UPhysicalDrawDevice();
    // Shares the back-end device and copies the state.
    UPhysicalDrawDevice(const UPhysicalDrawDevice& other);
    UPhysicalDrawDevice& operator=(const UPhysicalDrawDevice&) = delete;
    // Releases the back-end device.
    ~UPhysicalDrawDevice() override;

    void lineTo(const UPoint& p) override;
    void moveTo(const UPoint& p) override;
    void moveBy(const UPoint& delta) override;
    void clearRect(const URect& rect) override;
    void frameRect(const URect& rect) override;
    void fillRect(const URect& rect) override;
    void setStandardPen(int32 paletteIndex) override;
    void setPen(const UPen& pen) override;
    const UPen& getPen() const override { return pen; }
    void setStandardBrush(int32 paletteIndex) override;
    void setBrush(const UBrush& brush) override;
    const UBrush& getBrush() const override { return brush; }
    void setFont(const UFont& font) override;
    const UFont& getFont() const override { return font; }
    void drawText(const char16* text, const UPoint& p) override;
    void drawString(const char16* text, const URect& box, int32 flags, int32 inset) override;
    int32 getStringWidth(const char16* text) override;
    int32 getStringExtent(const char16* text, URect& out) override;
    void getFontMetrics(UFontMetrics& out) override;
    void setClipRect(const URect& rect) override;
    void getClipRect(URect& out) const override;

    // White brush, black pen of width 1, no clip.
    virtual void reset();
    virtual UWindow* getWindow() const { return window; }
    virtual void saveState();
    virtual void restoreState();

    // The area a paint pass updates, in device coordinates.
    void setUpdateRect(const URect& rect);
    const URect& getUpdateRect() const { return updateRect; }
    // Borrowed; null without one.
    Graphics::IDrawDevice* getBackEnd() const { return device; }

protected:
    // Holds a reference on the device given (null clears).
    void setBackEnd(Graphics::IDrawDevice* backEnd);

    UWindow* window = nullptr;
    URect clip;
    UBrush brush;
    UPen pen;
    UFont font;
    FPoint penPosition;
    URect updateRect;
    Graphics::IDrawDevice* device = nullptr;
};
