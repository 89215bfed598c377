// `QeltClipboard`: the program's clipboard, one object for the process made on first use, over
// the seam's CLIPBOARD selection (sequencer/win/plat/selection.h).
//
// Putting a data source there offers it to every client in the forms of `QeltDataObject`
// (foreigndataobject.h: UTF8_STRING with its aliases, text/rtf, text/uri-list, image/png and
// image/bmp), converted when it is put. Reading answers, while the clipboard still holds what was
// put there (the program owns it with the same time stamp: no other client and no copy of a text
// field took it since), the very source put there; otherwise a reader (`UDataConverter`, conversion
// flag 0) over an `OleImportDataSource` over what the owner offers, kept while the same owner
// offers the same content (its window and TIMESTAMP), so that files and bitmap already read stay;
// with nothing readable, an empty reader, never none.
//
// UI thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"

class IDataSource;
class QeltDataObject;
class UDataConverter;

class QeltClipboard : public CmObject {
public:
    FOBJECT_TYPE(QeltClipboard, CmObject)

    QeltClipboard() = default;
    QeltClipboard(const QeltClipboard& other);
    QeltClipboard& operator=(const QeltClipboard&) = delete;
    ~QeltClipboard() override;

    // The process's clipboard; never null.
    static QeltClipboard* instance();

    // Puts source on the clipboard and takes over one reference of it; null empties what the
    // program put there. The cached reader is dropped either way.
    void setData(IDataSource* source);
    // The clipboard's content; never null, not owned (valid until the next getData or setData).
    IDataSource* getData();

    CmObject* clone() const override { return new QeltClipboard(*this); }

private:
    void replaceCache(UDataConverter* reader);

    UDataConverter* cache = nullptr; // the cached reader
    uint64 cacheStamp = 0;           // the owner and time stamp it was made for; 0: none
    QeltDataObject* held = nullptr;  // what the program put there, while it owns the clipboard
    uint64 heldStamp = 0;            // the owner and time stamp it went there with
};
