/*
 * Supplies equality, order and storage for the integer-keyed test entry and registers both test
 * classes, so that tests can make and type-check them by name.
 */
#include "testitem.h"

#include "sequencer/base/metaclass.h"
#include "sequencer/foundation/cmarchive.h"
#include "sequencer/foundation/fstream.h"

CMOBJECT_REGISTER(TestItem, CmObject, 3)
CMOBJECT_REGISTER(TestOther, CmObject, 0)

bool TestItem::isEqual(const CmObject* other) const {
    return other && other->isTypeOf("TestItem") && static_cast<const TestItem*>(other)->key == key;
}

int32 TestItem::compare(const CmObject* other) const {
    // Null or another type goes to the base order, because the cast below needs a real TestItem.
    if (!other || !other->isTypeOf("TestItem")) return CmObject::compare(other);
    int32 theirs = static_cast<const TestItem*>(other)->key;
    // Compares instead of subtracting, since a difference such as INT32_MIN - 1 would overflow.
    return key < theirs ? -1 : (key > theirs ? 1 : 0);
}

bool TestItem::load(CmArchive& archive) {
    return archive.getStream()->readInt32(key) && archive.checkStream() == 0;
}

bool TestItem::save(CmArchive& archive) {
    return archive.getStream()->writeInt32(key) && archive.checkStream() == 0;
}
