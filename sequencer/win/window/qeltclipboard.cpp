#include "sequencer/win/window/qeltclipboard.h"

#include "sequencer/ui/window/dragdrop/udataconverter.h"
#include "sequencer/win/plat/selection.h"
#include "sequencer/win/window/foreigndataobject.h"
#include "sequencer/win/window/oleimportdatasource.h"
#include "sequencer/win/window/qeltdataobject.h"

QeltClipboard::QeltClipboard(const QeltClipboard& other)
    : CmObject(other), cache(other.cache), cacheStamp(other.cacheStamp) {
    if (cache) cache->addRef();
}

QeltClipboard::~QeltClipboard() {
    replaceCache(nullptr);
    if (held) held->release();
}

QeltClipboard* QeltClipboard::instance() {
    static QeltClipboard clipboard;
    return &clipboard;
}

void QeltClipboard::replaceCache(UDataConverter* reader) {
    if (cache) cache->release();
    cache = reader;
    cacheStamp = 0;
}

void QeltClipboard::setData(IDataSource* source) {
    replaceCache(nullptr);
    if (held) held->release();
    held = nullptr;
    heldStamp = 0;
    if (!source) {
        if (plat::ownsClipboard()) plat::clearClipboard();
        return;
    }
    auto* data = new QeltDataObject(source);
    source->release(); // the data object holds its own
    std::vector<plat::ClipboardItem> items;
    for (const std::string& target : exportTargets(*data, true)) {
        plat::ClipboardItem item{target, {}};
        if (exportForm(*data, target, item.bytes)) items.push_back(std::move(item));
    }
    if (!items.empty() && plat::setClipboard(0, items)) {
        held = data;
        plat::clipboardStamp(heldStamp);
        return;
    }
    data->release();
}

IDataSource* QeltClipboard::getData() {
    uint64 stamp = 0;
    const bool owned = plat::clipboardStamp(stamp);
    if (held) {
        // Our own data, as long as nobody took the clipboard since: neither another client nor
        // a copy of ours that went to the clipboard directly (a text field's).
        if (owned && plat::ownsClipboard() && stamp == heldStamp && held->getSource())
            return held->getSource();
        held->release();
        held = nullptr;
    }
    if (!owned) {
        // Nothing to read: an empty reader.
        if (!cache || cache->getSource())
            replaceCache(new UDataConverter(nullptr, UDataConverter::kConvertAll));
        return cache;
    }
    // The same owner with the same time stamp offers what the cached reader reads already.
    if (cache && stamp && cacheStamp == stamp) {
        CmObject* behind = cache->getSource() ? castToCmObject(cache->getSource()) : nullptr;
        if (behind && behind->isTypeOf("OleImportDataSource")) return cache;
    }
    auto* data = new ForeignDataObject(new ClipboardReader);
    auto* import = new OleImportDataSource(data);
    data->release();
    auto* reader = new UDataConverter(import, UDataConverter::kConvertAll);
    import->release();
    replaceCache(reader);
    cacheStamp = stamp;
    return cache;
}
