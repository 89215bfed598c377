// `USchemeColor`: a colour bound to a colour name of the skin ("trackListItemNormal",
// "dialogback"). It takes the skin's colour of that name, else the name read as a colour text
// ("#FF8000", "red"), else its fallback, and takes it again after every skin load or reload.
// Components keep them as process-wide or member colours and draw with them like any `UColor`;
// it answers `UColor`'s class name and type tests. Main thread only.
#pragma once

#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/skin/uskinlistener.h"

class USchemeColor : public UColor, public USkinListener {
public:
    // The fallback is the standard palette colour of that index.
    USchemeColor(const char8* name, int32 standardColor);
    USchemeColor(const char8* name, const UColor& fallbackColor);
    USchemeColor(const USchemeColor& other) = default;
    USchemeColor& operator=(const USchemeColor&) = delete;
    ~USchemeColor() override;

    CmObject* clone() const override { return new USchemeColor(*this); }

    // The skin was loaded again: the colour is looked up again.
    void skinChanged() override;

    const String& getColorName() const { return name; }
    // Binds the colour to another name and looks it up at once.
    void setColorName(const char8* colorName);
    uint32 getFallback() const { return fallback; }

private:
    String name;
    uint32 fallback;

    void resolve();
};
