// Attribute lists of classes that are not attribute trees: a pointer member (null until first
// use) holding a container of keyed value cells, and the free operations that work on it through
// the member's address. Three shapes: by name in entry order (`CmArray`, the shape of
// `FAttributes` itself), by name sorted (`CmOrderedArray`) and by id sorted (`CmOrderedArray`).
//
// Creation flags are those of `FAttributeValue`: flag 4 always appends, otherwise the first cell
// with the key is updated in place. Ownership of objects: 1 the cell takes over the caller's
// reference, 2 it retains its own, 0 weak; a null object removes the cell. Lookups borrow the
// caller's key and never allocate. A list belongs to its owner and is used on its thread.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class CmArray;
class CmContainer;
class CmObject;
class CmOrderedArray;
class ConstString;
class FAttributeValue;
class FIntIDAttribute;
class FStringIDAttribute;
class FUnknown;

// By name, in entry order.
CmArray* getOrCreateAttributeList(CmArray** member);
FStringIDAttribute* findAttributeByName(CmArray* list, const char8* name);
int32 indexOfAttribute(CmArray* list, const char8* name);
bool setAttributeInt(CmArray** member, const char8* name, int64 value, int32 flags = 0);
bool setAttributeValueFloat(CmArray** member, const char8* name, double value, int32 flags = 0);
bool setAttributeString8(CmArray** member, const char8* name, const char8* text, bool reference,
                         int32 flags = 0);
bool setAttributeString16(CmArray** member, const char8* name, const char16* text, bool reference,
                          int32 flags = 0);
bool setAttributeObject(CmArray** member, const char8* name, CmObject* object, int32 ownership,
                        int32 flags = 0);
bool removeAttribute(CmArray* list, const char8* name);

// By name, sorted by key text.
CmOrderedArray* getOrCreateAttributeList(CmOrderedArray** member);
FStringIDAttribute* findAttributeValue(CmOrderedArray* list, const char8* name);
int32 indexOfAttributeValue(CmOrderedArray* list, const char8* name);
bool setAttributeValueInt(CmOrderedArray** member, const char8* name, int64 value, int32 flags = 0);
bool setAttributeValueFloat(CmOrderedArray** member, const char8* name, double value, int32 flags = 0);
bool setAttributeValueString(CmOrderedArray** member, const char8* name, const char16* text, bool reference,
                             int32 flags = 0);
bool setAttributeValueString8(CmOrderedArray** member, const char8* name, const char8* text, bool reference,
                              int32 flags = 0);
// Copies the text in its own width; always adds creation flag 1.
bool setAttributeValueText(CmOrderedArray** member, const char8* name, const ConstString& text,
                           int32 flags = 0);
bool setAttributeValueObject(CmOrderedArray** member, const char8* name, CmObject* object, int32 ownership,
                             int32 flags = 0);
bool setAttributeValueUnknown(CmOrderedArray** member, const char8* name, FUnknown* unknown, int32 ownership,
                              int32 flags = 0);
bool removeAttributeValue(CmOrderedArray* list, const char8* name);

// By id, sorted by the id as an unsigned number.
FIntIDAttribute* findAttributeById(CmOrderedArray* list, int32 id);
int32 indexOfAttributeById(CmOrderedArray* list, int32 id);
bool setAttributeIntById(CmOrderedArray** member, int32 id, int64 value, int32 flags = 0);
bool setAttributeFloatById(CmOrderedArray** member, int32 id, double value, int32 flags = 0);
bool setAttributeStringById(CmOrderedArray** member, int32 id, const char8* text, bool reference,
                            int32 flags = 0);
bool setAttributeStringById(CmOrderedArray** member, int32 id, const char16* text, bool reference,
                            int32 flags = 0);
bool setAttributeObjectById(CmOrderedArray** member, int32 id, CmObject* object, int32 ownership,
                            int32 flags = 0);

// The target becomes a new container of the source's shape holding a clone of every cell without
// the not-copied mark; a null source gives a null target. The old target is released.
void copyAttributeList(CmArray** target, const CmArray* source);
void copyAttributeList(CmOrderedArray** target, const CmOrderedArray* source);

// The cell ownership bits for an ownership number (1 owned, 2 shared, 0 weak).
uint16 cellOwnership(int32 ownership);
