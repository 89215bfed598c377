// A pool's user attribute columns from outside data, as projects store them. The first input byte
// chooses: 0 the list in binary archive form, 1 the list as an attribute tree in binary form,
// 2 one column in binary archive form. Whatever was read must hold only columns and answer its
// titles and keys; it is then copied, written in both forms and read back.
#include "sequencer/model/media/puserattributes.h"
#include "tests/fuzz/archivedobjects.h"
#include "tests/fuzz/fuzzsupport.h"

namespace {

void checkUserAttributes(PUserAttributes& list) {
    char8 key[32];
    for (int32 i = 0, n = list.count(); i < n; ++i) {
        if (!list.at(i) || !list.at(i)->isTypeOf("PUserAttribute")) fuzz::fail("a column of another class");
        if (!list.getTitle(i)) fuzz::fail("a column without title");
        if (list.getKey(i, key, sizeof(key)) != 0) fuzz::fail("a column without key");
    }
    if (list.getTitle(list.count()) || list.getKey(-1, key, sizeof(key)) == 0) fuzz::fail("an index outside");
}

void useUserAttributes(PUserAttributes& list) {
    checkUserAttributes(list);
    auto* copy = static_cast<PUserAttributes*>(list.clone());
    if (copy->count() != list.count()) fuzz::fail("a copy lost columns");
    copy->release();
    fuzz::writeAndReadBack<PUserAttributes>(&list, "PUserAttributes", [&](PUserAttributes& again) {
        checkUserAttributes(again);
        if (again.count() != list.count() || again.getLastID() != list.getLastID())
            fuzz::fail("the binary form changed the list");
    });
    auto* tree = new FAttributes;
    list.storeAttributes(*tree);
    auto* again = new PUserAttributes;
    if (!again->restoreAttributes(*tree) || again->count() != list.count())
        fuzz::fail("the tree changed the list");
    again->release();
    tree->release();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Choices choices(data, size);
    const uint8_t choice = choices.byte() % 3;
    FMemoryStream input;
    fuzz::fill(input, data, size);
    if (choice == 1) {
        FAttributes* tree = fuzz::readAttributeTree(input);
        auto* list = new PUserAttributes;
        list->restoreAttributes(*tree);
        tree->release();
        useUserAttributes(*list);
        list->release();
        return 0;
    }
    const char* className = choice == 0 ? "PUserAttributes" : "PUserAttribute";
    CmObject* object = fuzz::readObjectOf(input, className);
    if (object && object->isTypeOf("PUserAttributes"))
        useUserAttributes(*static_cast<PUserAttributes*>(object));
    if (object && object->isTypeOf("PUserAttribute")) {
        auto* list = new PUserAttributes;
        list->addAttribute(static_cast<PUserAttribute*>(object)->getTitle().text16(),
                           static_cast<PUserAttribute*>(object)->getType());
        useUserAttributes(*list);
        list->release();
    }
    if (object) object->release();
    return 0;
}
