// `UStringListValue`: an integer value that indexes a list of strings (a choice list such as the
// names of the modules).
//
// Values are reference counted and belong to whoever holds them; a control shows one. The range
// follows the strings. Main thread only.
#pragma once

#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/values/uintvalue.h"

#include <vector>

class UStringListValue : public UIntValue {
public:
    FOBJECT_TYPE(UStringListValue, UIntValue)

    UStringListValue() : UIntValue(0, 0) {}

    void addString(const ConstString& text);
    int32 countStrings() const { return static_cast<int32>(strings.size()); }
    // The empty text for a bad index.
    const String& getString(int32 index) const;
    // The string the value selects.
    void toText(String& out) const;

private:
    std::vector<String> strings;
};
