/*
 * Answers font lookups with null or -1 and measurements with 0. As getPlatformFont gives null,
 * UPhysicalDrawDevice leaves drawString and drawText before it reaches the back end. Callers
 * therefore have to test a face before using it.
 */
#include "sequencer/ui/graphics/ufont.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/win/urect.h"

CMOBJECT_REGISTER(UFont, CmObject, 0)

UFont::UFont() = default;
UFont::UFont(int32, int32 size, int16 style, int16 mode, float) : size(size), style(style), mode(mode) {}
UFont::UFont(const char16*, int32 size, int16 style, int16 mode, float)
    : size(size), style(style), mode(mode) {}
UFont::UFont(const UFont*, int32 size) : size(size) {}
UFont::UFont(const UFont& other) : CmObject(other) {}
UFont& UFont::operator=(const UFont&) {
    return *this;
}
UFont::~UFont() = default;
bool UFont::operator==(const UFont&) const {
    return false;
}
void UFont::setFaceName(const char16*) {}
void UFont::setStandardFace(int32) {}
void UFont::setSize(int32) {}
void UFont::setStyle(int16) {}
void UFont::addStyle(int16) {}
void UFont::removeStyle(int16) {}
Graphics::IFontFace* UFont::getPlatformFont() const {
    return nullptr;
}
void UFont::setPlatformFont(Graphics::IFontFace*) {}
bool UFont::setFont(const char16*, int32, int16) {
    return false;
}
int32 UFont::getStringWidth(const char16*) const {
    return 0;
}
// The metrics structure isn't written, so a caller should initialise it before the call.
tresult UFont::getFontMetrics(UFontMetrics&) const {
    return 0;
}
int32 UFont::getStringExtent(const char16*, URect&) const {
    return 0;
}
// -1 means no such font, as in the name lookups of UScheme.
int32 UFont::findStandardFont(const char8*) {
    return -1;
}
const char16* UFont::getStandardFontName(int32) {
    return nullptr;
}
const char16* UFont::getStandardFace(int32) {
    return nullptr;
}
void UFont::dropPlatformFont() {}

// A null face means there is nothing to draw with; no cache entry is made, and countEntries stays
// 0.
Graphics::IFontFace* UFontFaceCache::getFont(const char16*, int32, int16) {
    return nullptr;
}
bool UFontFaceCache::clear() {
    return true;
}
int32 UFontFaceCache::countEntries() {
    return 0;
}
