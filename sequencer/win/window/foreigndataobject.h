// The clipboard and drag forms between the program and other X clients, as program format:
// X targets offered; X targets read, best first.
// - CF_UNICODETEXT, CF_TEXT: UTF8_STRING (the clipboard adds its aliases itself, a drag offers
//   text/plain;charset=utf-8 and STRING too); UTF8_STRING, text/plain;charset=utf-8, then STRING
//   read as Latin-1.
// - "Rich Text Format": text/rtf; text/rtf.
// - CF_HDROP: text/uri-list; text/uri-list, local absolute paths only.
// - CF_DIB: image/png and image/bmp; image/png, then image/bmp.
//
// `exportTargets` and `exportForm` give what a `QeltDataObject` offers; `ForeignDataObject` is the
// data object of another client's offer, read through an `XFormReader`, in the program's formats
// (the DROPFILES block of the uri-list's local paths, text as UTF-16 or in the code page, images
// as they came, for the image decoders to read).
//
// What other clients send is untrusted: the seam bounds every transfer (64 MiB), text is decoded
// with invalid UTF-8 replaced, uri-lists keep only local absolute paths. Main thread only.
#pragma once

#include "sequencer/win/window/oletypes.h"

#include <map>
#include <string>
#include <vector>

class QeltDataObject;

namespace plat {
class DropOffer;
}

// The X targets that data offers, best first; with clipboard the text aliases the seam adds
// itself are left out.
std::vector<std::string> exportTargets(QeltDataObject& data, bool clipboard);
// The bytes of one target of data; false when it has none.
bool exportForm(QeltDataObject& data, const std::string& target, std::vector<uint8>& out);

// Reads the forms of another client's offer.
class XFormReader {
public:
    virtual ~XFormReader() = default;
    virtual const std::vector<std::string>& targets() = 0;
    // False when the form could not be read (the seam's bound included).
    virtual bool read(const std::string& target, std::vector<uint8>& out) = 0;
};

// The forms of a drag of another client while it is over one of our windows; `detach` when the
// drag has left or dropped, after which nothing more is read.
class DropOfferReader final : public XFormReader {
public:
    explicit DropOfferReader(const plat::DropOffer& offer);
    const std::vector<std::string>& targets() override { return names; }
    bool read(const std::string& target, std::vector<uint8>& out) override;
    void detach() { offer = nullptr; }

private:
    const plat::DropOffer* offer;
    std::vector<std::string> names;
};

// The clipboard of another client, as its owner offers it when the reader is made.
class ClipboardReader final : public XFormReader {
public:
    ClipboardReader();
    const std::vector<std::string>& targets() override { return names; }
    bool read(const std::string& target, std::vector<uint8>& out) override;

private:
    std::vector<std::string> names;
};

class ForeignDataObject : public FObject, public ole::IDataObject {
public:
    // Takes the reader over.
    explicit ForeignDataObject(XFormReader* reader);
    ~ForeignDataObject() override;

    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    tresult GetData(const ole::FORMATETC& format, ole::STGMEDIUM& medium) override;
    tresult GetDataHere(const ole::FORMATETC&, ole::STGMEDIUM&) override { return ole::E_NOTIMPL; }
    tresult QueryGetData(const ole::FORMATETC& format) override;
    tresult GetCanonicalFormatEtc(const ole::FORMATETC&, ole::FORMATETC&) override { return ole::E_NOTIMPL; }
    tresult SetData(const ole::FORMATETC&, ole::STGMEDIUM&, bool) override { return ole::E_NOTIMPL; }
    tresult EnumFormatEtc(uint32, ole::IEnumFORMATETC**) override { return ole::E_NOTIMPL; }
    tresult DAdvise(const ole::FORMATETC&, uint32, FUnknown*, uint32*) override { return ole::E_NOTIMPL; }
    tresult DUnadvise(uint32) override { return ole::E_NOTIMPL; }
    tresult EnumDAdvise(FUnknown**) override { return ole::E_NOTIMPL; }

    XFormReader* getReader() const { return reader; }

private:
    bool offers(const char* target);
    // The first of the targets that is offered and reads; null when none.
    const std::vector<uint8>* readFirst(std::initializer_list<const char*> names,
                                        std::string* which = nullptr);

    XFormReader* reader;
    std::map<std::string, std::vector<uint8>> read; // what was read, by target
    std::vector<std::string> failed;                // targets that did not read
};
