// `UIDescription`: a loaded skin description and its resource lookups. The skin subsystem's
// reader fills it; so far it holds the scheme section (colour, size and font entries), which
// answers the skin's colours by name.
//
// Reference counted; the skin loader owns the current one (`UIWizard::getDescription`). Main
// thread.
#pragma once

#include "sequencer/base/objects/fobject.h"

class UColor;
class UISchemeElement;

class UIDescription : public CmObject {
public:
    FOBJECT_TYPE(UIDescription, CmObject)

    UIDescription();
    UIDescription(const UIDescription&) = delete;
    UIDescription& operator=(const UIDescription&) = delete;
    ~UIDescription() override;

    CmObject* clone() const override { return nullptr; }

    // The scheme section; never null.
    UISchemeElement& getScheme() const { return *scheme; }
    // The colour of the scheme section's first colour entry of that exact name; false (out
    // unchanged) when there is none.
    bool findColor(const char8* name, UColor& out) const;
    // That entry's colour; a new colour entry (group 0) at the end of the section when there is
    // none.
    void setColor(const char8* name, const UColor& colour);

private:
    UISchemeElement* scheme;
};
