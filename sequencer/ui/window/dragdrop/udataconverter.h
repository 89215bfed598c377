// `UDataConverter`: a data source over another one that fills in the forms its source lacks by
// converting from the forms it has, through the process-wide `Converter` (converter.h). Every
// question goes to the source first; only a form the source lacks is converted, once, on first
// demand, and kept for the converter's life (nothing notices later changes of the source).
//
// - objects: with conversion flag 0 the source's files, text and bitmap count as objects too
//   (each converted to "CmObject" when a converter can, else itself); with 1 only its own;
// - text: made from the source itself or the first of its objects that converts to a string;
// - files: the source's objects that convert to paths;
// - bitmap: the first of the source's objects, then files, that converts to one;
// - rich text: only the source's.
//
// The "has" questions stop at the first positive answer and convert nothing. The converter holds
// a reference to its source; a copy shares the source and the converted string and bitmap and
// copies the converted objects and paths. Main thread only.
#pragma once

#include "sequencer/ui/window/dragdrop/idatasource.h"

#include <vector>

class CmString;

class UDataConverter : public CmObject, public IDataSource {
public:
    FOBJECT_TYPE(UDataConverter, CmObject)

    // The files, text and bitmap of the source are also objects.
    static constexpr int32 kConvertAll = 0;
    // Only the source's own objects are objects.
    static constexpr int32 kOwnObjectsOnly = 1;

    // source may be null (an empty converter); a reference is added.
    UDataConverter(IDataSource* source, int32 conversionFlag);
    UDataConverter(const UDataConverter& other);
    UDataConverter& operator=(const UDataConverter&) = delete;
    ~UDataConverter() override;

    CmObject* clone() const override { return new UDataConverter(*this); }

    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    IDataSource* getSource() const { return source; }
    int32 getConversionFlag() const { return conversionFlag; }

    bool hasObjects() override;
    int32 objectCount() override;
    FObject* objectAt(int32 index) override;
    bool hasText() override;
    bool getText(String& text) override;
    bool hasRichText() override;
    bool getRichText(String& text) override;
    bool hasFiles() override;
    int32 fileCount() override;
    FPath* fileAt(int32 index) override;
    bool hasBitmap() override;
    UBitmap* getBitmap() override;

private:
    void makeObjects();
    bool canMakeString();
    void makeString();
    bool canMakePaths();
    void makePaths();
    bool canMakeBitmap();
    void makeBitmap();

    IDataSource* source = nullptr;
    int32 conversionFlag = kConvertAll;
    std::vector<FObject*> objects; // owned: made from the source's files, text and bitmap
    std::vector<FObject*> paths;   // owned: made from the source's objects
    UBitmap* bitmap = nullptr;     // a reference held
    CmString* string = nullptr;    // a reference held
};
