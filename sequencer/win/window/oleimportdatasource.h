// `OleImportDataSource`: a data source over a data object of another program (dropped or on the
// clipboard): its text (CF_UNICODETEXT preferred, else CF_TEXT in the program's code page), rich
// text, file list (CF_HDROP: one `FNPath` per entry, a folder where the path names a folder, a
// ".lnk" link resolved to its target) and bitmap (CF_DIB: decoded by the image decoders). It never
// carries program objects. The file list and the bitmap are read on first use and kept.
//
// Everything it reads is untrusted: a block is read no further than its size, text ends at its
// first zero, a file entry of kMaxNativePath characters or more is skipped, and an image that the
// decoders refuse gives no bitmap. Holds a reference to the data object. Main thread only.
#pragma once

#include "sequencer/ui/window/dragdrop/idatasource.h"
#include "sequencer/win/window/oletypes.h"

#include <vector>

class OleImportDataSource : public CmObject, public IDataSource {
public:
    FOBJECT_TYPE(OleImportDataSource, CmObject)

    explicit OleImportDataSource(ole::IDataObject* dataObject);
    OleImportDataSource(const OleImportDataSource& other);
    OleImportDataSource& operator=(const OleImportDataSource&) = delete;
    ~OleImportDataSource() override;

    CmObject* clone() const override { return new OleImportDataSource(*this); }

    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    ole::IDataObject* getDataObject() const { return dataObject; }

    bool hasObjects() override { return false; }
    int32 objectCount() override { return 0; }
    FObject* objectAt(int32) override { return nullptr; }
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
    bool query(uint16 format);
    void readFiles();

    ole::IDataObject* dataObject = nullptr;
    std::vector<FObject*> files; // owned `FNPath`s
    bool filesRead = false;
    UBitmap* bitmap = nullptr; // owned
};
