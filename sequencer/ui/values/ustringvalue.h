// `UStringValue`: a value that holds one text (names, comments, search fields, text edits). Its
// integer view is 1 while the text is not empty. Setting the text through the plug reports an
// edit even when the text stays; the attributes hold it as "String", archives as one string
// record. Reference counted; main thread only, as every value.
#pragma once

#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/values/uvalue.h"

class UStringValue : public UValue {
public:
    CMOBJECT_CLASS(UStringValue, UValue)

    // Null gives the empty text.
    explicit UStringValue(const char16* text = nullptr);
    UStringValue(const UStringValue& other) = default;

    CmObject* clone() const override { return new UStringValue(*this); }
    bool storeAttributes(FAttributes& attributes) override;
    // False when "String" is missing (the text stays); the dependents hear of it either way.
    bool restoreAttributes(FAttributes& attributes) override;
    bool load(CmArchive& archive) override;
    bool save(CmArchive& archive) override;

    int32 getValue() const override;
    void assign(UValue* other) override;
    void toString(String& out) override;

    void plugSetText(const char16* text) override;
    int32 plugGetType() override;

    virtual String& getString() { return text; }
    // Stores the text and broadcasts when it differs (case-sensitive); null counts as empty.
    void setString(const char16* newText);

protected:
    String text;
};
