// `QeltClipboard`: the program's clipboard, one object for the process made on first use. Until
// the data sources of the window system exist it offers nothing of its own and reads nothing:
// setting null gives up what the program put on the clipboard; any other source is released.
//
// UI thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"

class QeltClipboard : public CmObject {
public:
    FOBJECT_TYPE(QeltClipboard, CmObject)

    // The process's clipboard; never null.
    static QeltClipboard* instance();

    // Puts source on the clipboard and takes over one reference of it; null empties what the
    // program put there.
    void setData(FUnknown* source);
    // The clipboard's content as a data source; null while none can be read. Not owned.
    FUnknown* getData();

    CmObject* clone() const override { return nullptr; }
};
