// `QeltDataObject`: the data object that offers an `IDataSource` of the program to the drag and
// drop and the clipboard of the platform, as text (CF_TEXT in the program's code page,
// CF_UNICODETEXT as UTF-16), rich text ("Rich Text Format", 8-bit), a file list (CF_HDROP, a
// DROPFILES block of the files' system paths) and a bitmap (CF_DIB, the bitmap encoded as BMP).
// It also carries the drag image that the drop targets of our own windows show beside the mouse.
// Asked for any other interface it asks its source, so that it answers `IDataSource` with it:
// that is how our own data is told from another program's.
//
// `OleFormatEnumerator` lists the formats a source has, in the order CF_TEXT, CF_UNICODETEXT,
// CF_HDROP, "Rich Text Format", CF_DIB, each as a full FORMATETC.
//
// Both hold a reference to their source. Main thread only.
#pragma once

#include "sequencer/base/values/upoint.h"
#include "sequencer/win/window/oletypes.h"

#include <vector>

class IDataSource;
class UBitmap;

class QeltDataObject : public CmObject, public ole::IDataObject {
public:
    FOBJECT_TYPE(QeltDataObject, CmObject)

    // source may be null: the object then offers nothing.
    explicit QeltDataObject(IDataSource* source);
    QeltDataObject(const QeltDataObject& other);
    QeltDataObject& operator=(const QeltDataObject&) = delete;
    ~QeltDataObject() override;

    CmObject* clone() const override { return new QeltDataObject(*this); }

    // IUnknown and IDataObject: the data object; the drag-image id: this object; anything else:
    // the source's answer.
    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    tresult GetData(const ole::FORMATETC& format, ole::STGMEDIUM& medium) override;
    tresult GetDataHere(const ole::FORMATETC& format, ole::STGMEDIUM& medium) override;
    tresult QueryGetData(const ole::FORMATETC& format) override;
    tresult GetCanonicalFormatEtc(const ole::FORMATETC& in, ole::FORMATETC& out) override;
    tresult SetData(const ole::FORMATETC& format, ole::STGMEDIUM& medium, bool release) override;
    tresult EnumFormatEtc(uint32 direction, ole::IEnumFORMATETC** out) override;
    tresult DAdvise(const ole::FORMATETC& format, uint32 flags, FUnknown* sink, uint32* connection) override;
    tresult DUnadvise(uint32 connection) override;
    tresult EnumDAdvise(FUnknown** out) override;

    // Keeps a copy of bitmap (the old image released) with each of its pixels' alpha multiplied by
    // 0.8; bitmap itself is left as it was. The offset, or 0, 0 without one.
    void setDragImage(UBitmap* bitmap, const UPoint* offset);
    UBitmap* getDragImage() const { return dragImage; }
    const UPoint& getImageOffset() const { return imageOffset; }
    IDataSource* getSource() const { return source; }

    // The factor the drag image's alpha is multiplied by.
    static constexpr double kDragImageAlpha = 0.8;

private:
    IDataSource* source = nullptr;
    UBitmap* dragImage = nullptr;
    UPoint imageOffset;
};

class OleFormatEnumerator : public FObject, public ole::IEnumFORMATETC {
public:
    explicit OleFormatEnumerator(IDataSource* source);
    ~OleFormatEnumerator() override;

    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    // Hands out at most count of the remaining formats; S_FALSE when fewer than count were left.
    tresult Next(uint32 count, ole::FORMATETC* out, uint32* fetched) override;
    // S_FALSE, at the end, when that passes the end.
    tresult Skip(uint32 count) override;
    tresult Reset() override;
    tresult Clone(ole::IEnumFORMATETC** out) override;

    const std::vector<uint16>& getFormats() const { return formats; }
    int32 getPosition() const { return position; }

private:
    int32 position = 0;
    IDataSource* source = nullptr;
    std::vector<uint16> formats;
};
