// The view builder of the skin manager: the `UIWizard` operations that turn template elements
// into live view trees are defined in uiviewbuilder.cpp (templates, children by kind, the common
// steps of every view, value names, colour names, modal dialogs). Declared here is the one class
// of its own, `GPreferenceValueAccessor`, which resolves "pref:" value names.
//
// Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/strings/fstring.h"

class UValue;

// "pref:" value names: "pref:Record:Audio:Audio Pre-Record Seconds" is the value of the
// preference titled "Audio Pre-Record Seconds" in the folder "Record" > "Audio", each name
// translated and compared exactly. A name of more than kMaxPathNames names refers to nothing. One
// instance is made on first use and released at exit; afterwards no new one is made.
class GPreferenceValueAccessor : public CmObject {
public:
    FOBJECT_TYPE(GPreferenceValueAccessor, CmObject)

    static constexpr const char8* kPrefix = "pref:";
    // The folder names and the title a name may hold after the prefix.
    static constexpr int32 kMaxPathNames = 19;

    CmObject* clone() const override { return new GPreferenceValueAccessor; }

    // The accessor; null once the singletons were released.
    static GPreferenceValueAccessor* instance();
    // The value of a "pref:" name while the preference manager exists; null for any other name,
    // without a manager and when no such preference value is filed. No reference added.
    UValue* resolve(const char8* name);

private:
    // The translated names, and the path over them (kMaxPathNames and the terminating null).
    String names[kMaxPathNames];
    const char16* path[kMaxPathNames + 1] = {};
};
