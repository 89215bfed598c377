// The view builder of the skin manager: the `UIWizard` operations that turn template elements
// into live view trees are defined in uiviewbuilder.cpp (templates, children by kind, the common
// steps of every view, value names, colour names, modal dialogs). Declared here is the one class
// of its own, `GPreferenceValueAccessor`, which resolves "pref:" value names.
//
// Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"

class UValue;

// "pref:" value names: "pref:Record:Audio:PreRecord" is the preference value "PreRecord" of the
// preference page "Record/Audio" (each piece translated). One instance is made on first use and
// released at exit; afterwards no new one is made.
class GPreferenceValueAccessor : public CmObject {
public:
    FOBJECT_TYPE(GPreferenceValueAccessor, CmObject)

    static constexpr const char8* kPrefix = "pref:";

    CmObject* clone() const override { return new GPreferenceValueAccessor; }

    // The accessor; null once the singletons were released.
    static GPreferenceValueAccessor* instance();
    // The value of a "pref:" name while the preference manager exists; null for any other name,
    // without a manager and when no such preference value is filed. No reference added.
    UValue* getValue(const char8* name) const;
};
