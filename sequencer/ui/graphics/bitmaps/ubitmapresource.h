// `UBitmapResource`: a bitmap loaded from an image resource of a module (the program itself when
// no module is given), named by number or by name. Collections of numbered frames and the skin's
// built-in images are made of them. Without a graphics factory or a resource of that name the
// bitmap stays empty. Reference counted like every bitmap; main thread.
#pragma once

#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/bitmaps/uresourcereference.h"

class UBitmapResource : public UBitmap {
public:
    CMOBJECT_CLASS(UBitmapResource, UBitmap)

    // The resource numbered by the low 16 bits of id in module (null: the program).
    explicit UBitmapResource(int32 id = 0, void* module = nullptr);
    UBitmapResource(const UBitmapResource& other);
    CmObject* clone() const override { return new UBitmapResource(*this); }

    const UResourceReference& getResource() const { return resource; }

private:
    UResourceReference resource;
};
