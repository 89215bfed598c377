// Extended tip files ("tipex.xml" of the documentation folders): whatever the bytes, the reader
// answers, every entry it kept can be found again by its identifier, texts stay within their
// bound, and a link-only entry has its link.
#include "sequencer/base/containers/cmhashtable.h"
#include "sequencer/ui/controls/utipexitem.h"
#include "tests/fuzz/fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CmHashTable table;
    table.setOwnership(CmContainer::kOwning);
    String error;
    readTipFile(reinterpret_cast<const char8*>(data), int64(size), table, &error);
    CmHashTableIterator it(&table);
    for (it.first(); !it.isDone(); it.next()) {
        auto* tip = static_cast<UTipExItem*>(it.current());
        if (!tip->isTypeOf("UTipExItem")) fuzz::fail("an entry that is no tip");
        for (const String* text : {&tip->title, &tip->brief, &tip->link})
            if (text->length() > TipFile::kMaxTextLength) fuzz::fail("a text beyond its bound");
        if ((tip->flags & UTipExItem::kLinkOnly) && tip->link.isEmpty())
            fuzz::fail("a link-only entry without link");
        auto* probe = new UTipExItem(tip->id.text16());
        CmObject* found = table.find(probe);
        probe->release();
        if (!found || !static_cast<UTipExItem*>(found)->isEqual(tip))
            fuzz::fail("an entry not found by its id");
    }
    table.removeAll();
    return 0;
}
