// `UResourceReference`: names a resource by kind and numeric id or name, in a module (null for the
// program itself). Bitmap resources, the skin loader and the translation loader pass it around.
//
// A small value: the name is not copied, so the caller keeps it alive while the reference is used,
// and the destructor frees nothing. Any thread.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class UResourceReference {
public:
    UResourceReference(int16 kind, int32 id, void* module = nullptr) : kind(kind), id(id), module(module) {}
    UResourceReference(int16 kind, const char16* name, void* module = nullptr)
        : kind(kind), id(-1), name(name), module(module) {}
    virtual ~UResourceReference() = default;

    int16 kind;
    int32 id;
    const char16* name = nullptr;
    void* module;
    int32 value = 0;
};
