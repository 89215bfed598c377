// `IAttributeListAccess`: how code that holds only an `FUnknown` (plug-ins, other modules) sets and
// reads the named values of a sorted attribute list (fattributelist.h). Names are narrow texts;
// the setters make the list on first use. Implemented by `FAttributeListAdapter`; called on the
// thread of the list's owner.
#pragma once

#include "sequencer/base/objects/fobject.h"

class IAttributeListAccess : public FUnknown {
public:
    // {E72A95FB-CBBC-460E-B8DE-DE5382F79F25}
    static constexpr TUID iid = makeTUID(0xE72A95FB, 0xCBBC460E, 0xB8DEDE53, 0x82F79F25);
    // {DA76D0E4-50CA-4F1F-B5CF-917FC146583D}: the second id the interface answers to, under
    // which modules also ask the class factory for a list.
    static constexpr TUID kAlternativeIid = makeTUID(0xDA76D0E4, 0x50CA4F1F, 0xB5CF917F, 0xC146583D);

    virtual bool setInt(const char8* name, int64 value) = 0;
    // The cell's integer reading; false when there is no such cell.
    virtual bool getInt(const char8* name, int64& out) = 0;
    // An integer cell's value or the first number of a text cell; 0 otherwise.
    virtual int64 getIntValue(const char8* name) = 0;
    virtual bool setFloat(const char8* name, double value) = 0;
    virtual bool getFloat(const char8* name, double& out) = 0;
    virtual double getFloatValue(const char8* name) = 0;
    // Copies the text.
    virtual bool setString(const char8* name, const char16* text) = 0;
    // The list's own buffer; null when there is no such text.
    virtual const char16* getString(const char8* name) = 0;
    virtual bool contains(const char8* name) = 0;
    virtual bool remove(const char8* name) = 0;
    virtual bool isEmpty() = 0;
    // Hands every integer, float and string cell in order to the visitor's setInt, setFloat and
    // setString; answers the number of cells.
    virtual int32 enumerate(IAttributeListAccess* visitor) = 0;
    // Copies the bytes; false for a null name or data or a size of 0.
    virtual bool setBinary(const char8* name, const void* data, uint32 size) = 0;
    // The stored bytes when at least size of them are stored, else null.
    virtual const void* getBinaryData(const char8* name, uint32 size) = 0;
    virtual bool getBinary(const char8* name, const void*& data, uint32& size) = 0;
    // Null removes the cell. A `CmObject` is held weak (the caller keeps it alive); any other
    // object is wrapped and the wrapper takes over the caller's reference.
    virtual bool setObject(const char8* name, FUnknown* object) = 0;
    // Not retained.
    virtual CmObject* getObject(const char8* name) = 0;

protected:
    ~IAttributeListAccess() = default;
};
