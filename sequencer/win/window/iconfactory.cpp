/*
 * Looks an icon name up in a small table of colours and signs and paints the matching row as a
 * filled disc with a bold white sign. Nothing is kept between calls, so two requests for the same
 * name give two separate bitmaps, each released by its own caller.
 */
#include "sequencer/win/window/iconfactory.h"

#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/graphics/drawing/ubrush.h"
#include "sequencer/ui/graphics/drawing/uoffscreen.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/win/urect.h"

#include <cstring>

namespace {

struct SystemIconLook {
    const char8* name;
    uint32 colour;
    const char16* sign;
};

constexpr SystemIconLook kSystemIconLooks[] = {
    {IconFactory::kExclamation, IconFactory::kExclamationColour, u"!"},
    {IconFactory::kQuestion, IconFactory::kQuestionColour, u"?"},
    {IconFactory::kAsterisk, IconFactory::kAsteriskColour, u"i"},
};

UBitmap* drawSystemIcon(const SystemIconLook& look) {
    auto* bitmap = new UBitmap(UPoint(IconFactory::kIconSize, IconFactory::kIconSize), 0);
    // The only reference is dropped on failure, so the caller gets null and has nothing to
    // release.
    if (!bitmap->isValid()) {
        bitmap->release();
        return nullptr;
    }
    UOffscreen device(bitmap, nullptr);
    const URect whole(FRect(0, 0, IconFactory::kIconSize, IconFactory::kIconSize));
    device.setBrush(UBrush(UColor(look.colour)));
    // The sweep is a full turn in radians, which closes the arc into a disc. The sign is drawn
    // afterwards, because the disc would cover it.
    device.fillArc(whole, 0.0f, 6.28318530718f);
    UFont sign;
    sign.setSize(20);
    sign.setStyle(UFont::kBold);
    sign.setColor(UColor(0xFFFFFFFFu));
    device.setFont(sign);
    device.drawString(look.sign, whole, 0, 0); // centred both ways
    return bitmap;
}

} // namespace

UBitmap* IconFactory::getIcon(const char8* name) {
    if (!name) return nullptr;
    // Drawn anew each time: a bitmap kept across a change of the graphics back end would draw
    // nothing.
    for (const SystemIconLook& look : kSystemIconLooks)
        if (std::strcmp(look.name, name) == 0) return drawSystemIcon(look);
    return nullptr;
}
