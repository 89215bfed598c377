// `GMaxUndoValue`: the integer value of the "Maximum Undo Steps" preference. Its largest value
// stands for an unlimited history and shows as kUnlimitedText; a text that does not begin with a
// digit sets it there, any other text is read as an ordinary integer.
#pragma once

#include "sequencer/ui/values/uintvalue.h"

class GMaxUndoValue : public UIntValue {
public:
    CMOBJECT_CLASS(GMaxUndoValue, UIntValue)

    static constexpr const char16* kUnlimitedText = u"oo";

    GMaxUndoValue(int32 min = 1, int32 max = 100000);
    GMaxUndoValue(const GMaxUndoValue& other) = default;
    ~GMaxUndoValue() override;

    CmObject* clone() const override { return new GMaxUndoValue(*this); }

    void toString(String& out) override;
    void plugSetText(const char16* text) override;
};
