/*
 * Checks the tag list, the property collection and the class information of the reference-counted
 * skin objects. The tests follow reference counts closely: an object made with new starts at 1, a
 * resource that holds a collection adds one, and the test gives its own reference back with
 * release. Lookups by name settle on the first match, in the tag list as well as in the
 * collection.
 */
#include "sequencer/ui/skin/uitaglist.h"

#include "sequencer/foundation/xml/fxmlreader.h"
#include "sequencer/ui/skin/uiattributelist.h"
#include "sequencer/ui/skin/uidescription.h"
#include "sequencer/ui/skin/uiviewelement.h"
#include "sequencer/ui/values/ustringlistvalue.h"
#include "tests/support/changerecorder.h"

#include <gtest/gtest.h>

#include <string>

TEST(UTagList, answersTheFirstEntryOfANameAndAnEmptyEntryForAMiss) {
    auto* list = new UTagList;
    EXPECT_EQ(list->getRefCount(), 1);
    list->add("a", u"First", "1");
    list->add("b", u"Second", "2");
    list->add("a", u"Third", "3");
    // Null arguments still make an entry, at index 3, which the checks further down compare with a
    // miss.
    list->add(nullptr, nullptr, nullptr);
    ASSERT_EQ(list->count(), 4);

    EXPECT_EQ(list->indexOf("a"), 0);
    EXPECT_EQ(std::u16string(list->findEntry("a").title.text16()), u"First");
    EXPECT_STREQ(list->findEntry("a").value.text8(), "1");
    EXPECT_EQ(list->indexOf("b"), 1);
    EXPECT_EQ(list->indexOf("A"), -1) << "names are compared exactly";
    EXPECT_EQ(list->indexOf(nullptr), -1);

    // A miss gives a reference to an empty entry, which looks just like the blank one stored at
    // index 3. indexOf tells them apart: -1 for "zz", 3 for "".
    const UTagListEntry& miss = list->findEntry("zz");
    EXPECT_EQ(list->indexOf("zz"), -1);
    EXPECT_TRUE(miss.name.isEmpty());
    EXPECT_TRUE(miss.title.isEmpty());
    EXPECT_TRUE(miss.value.isEmpty());

    const UTagListEntry* blank = list->getEntry(3);
    ASSERT_NE(blank, nullptr);
    EXPECT_TRUE(blank->name.isEmpty() && blank->title.isEmpty() && blank->value.isEmpty());
    EXPECT_EQ(list->indexOf(""), 3) << "a null name is stored as an empty one";
    EXPECT_EQ(list->getEntry(4), nullptr);
    EXPECT_EQ(list->getEntry(-1), nullptr);
    list->release();
}

TEST(UTagList, fillsAStringListWithItsTitlesInOneChange) {
    UTagList list;
    list.add("x", u"Left", nullptr);
    list.add("y", u"Middle", nullptr);
    list.add("z", u"Right", nullptr);

    // Five strings against the three titles of the list, so the fill has to shorten the value as
    // well as overwrite it. The null ends the array.
    const char16* before[] = {u"old 1", u"old 2", u"old 3", u"old 4", u"old 5", nullptr};
    auto* value = new UStringListValue(before);
    value->setImmediateNotification(true);
    ChangeRecorder recorder;
    // Attached after the value has its first strings, so the recorder counts what the fill causes.
    value->addDependent(&recorder);
    list.fillStringList(*value);
    ASSERT_EQ(value->countStrings(), 3);
    EXPECT_EQ(std::u16string(value->getString(0)), u"Left");
    EXPECT_EQ(std::u16string(value->getString(1)), u"Middle");
    EXPECT_EQ(std::u16string(value->getString(2)), u"Right");
    // Replacing five strings by three must reach dependents as one change and not as one per
    // string.
    EXPECT_EQ(recorder.count(UValue::kChanged), 1);
    // Detached while both objects still exist, before the value is released.
    value->removeDependent(&recorder);
    value->release();
}

TEST(SkinObjectClasses, answerTheirNamesAndBases) {
    struct Case {
        const FObject* object;
        const char8* className;
        // Whether CmObject is among the bases. The two skin classes UPropertyCollection and
        // UTagList reach FObject without it.
        bool isCmObject;
    };
    auto* tags = new UTagList;
    auto* attribute = new FXmlAttribute(nullptr, nullptr);
    auto* description = new UIDescription;
    auto* collection = new UPropertyCollection;
    const Case cases[] = {
        {collection, "UPropertyCollection", false},
        {tags, "UTagList", false},
        {attribute, "FXmlAttribute", true},
        {description, "UIDescription", true},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(c.object->getClassName(), c.className);
        // The second argument decides whether bases count: with true "FObject" matches, with false
        // the object's own class name alone does. isA behaves like the exact form.
        EXPECT_TRUE(c.object->isTypeOf(c.className, false)) << c.className;
        EXPECT_TRUE(c.object->isA(c.className)) << c.className;
        EXPECT_TRUE(c.object->isTypeOf("FObject", true)) << c.className;
        EXPECT_FALSE(c.object->isTypeOf("FObject", false)) << c.className;
        EXPECT_FALSE(c.object->isA("FObject")) << c.className;
        EXPECT_EQ(c.object->isTypeOf("CmObject", true), c.isCmObject) << c.className;
    }
    EXPECT_TRUE(attribute->name.isEmpty());
    EXPECT_TRUE(attribute->value.isEmpty());

    FXmlAttribute original("size", "1,2");
    auto* copy = static_cast<FXmlAttribute*>(original.clone());
    // Changing the original after cloning shows whether the clone shares its text.
    original.value.assign("changed");
    EXPECT_STREQ(copy->name.text8(), "size");
    EXPECT_STREQ(copy->value.text8(), "1,2") << "a clone holds its own copies";
    EXPECT_EQ(description->clone(), nullptr) << "a description is never cloned";
    copy->release();
    collection->release();
    description->release();
    attribute->release();
    tags->release();
}

TEST(UPropertyCollection, isAViewElementHoldingTheAddedProperties) {
    auto* collection = new UPropertyCollection;
    EXPECT_EQ(collection->getRefCount(), 1);
    EXPECT_EQ(collection->getKind(), UIElement::kView);
    EXPECT_TRUE(collection->isKindOf(UIElement::kView));
    // Despite its name the class does not report the kind of the propertycollection tag; it counts
    // as a view.
    EXPECT_FALSE(collection->isKindOf(UIElement::kPropertyCollection));
    EXPECT_TRUE(collection->getName().isEmpty());
    EXPECT_EQ(collection->countChildren(), 0);

    collection->addProperty(u"hue", u"10");
    collection->addProperty(u"sat", u"-5");
    // A repeated name is added and not merged: the count becomes 3, yet the lookup of "hue" still
    // gives 10 from the first entry.
    collection->addProperty(u"hue", u"20");
    ASSERT_EQ(collection->countProperties(), 3);
    EXPECT_EQ(collection->getChild(0)->getParent(), collection);
    EXPECT_EQ(collection->getPropertyInt(u"hue", 0), 10) << "the first property of a name counts";
    EXPECT_EQ(collection->getPropertyInt(u"sat", 0), -5);

    // The new instance belongs to the caller and has no other holder, so it is deleted directly.
    // The dynamic_cast is needed because the kind, a plain view, would not reveal the class.
    UIElement* made = collection->createInstance();
    EXPECT_NE(dynamic_cast<UPropertyCollection*>(made), nullptr);
    delete made;
    collection->release(); // destroys the property elements with it (checked by the leak sanitizer)
}

TEST(UPropertyCollection, isHeldByTheResourceItWasMadeOf) {
    auto* first = new UPropertyCollection;
    auto* second = new UPropertyCollection;
    {
        // Lives in an inner block so that its destructor runs before the count of second is
        // checked again.
        UIPropertyCollectionElement resource(u"ColorTransforms");
        EXPECT_EQ(resource.getCollection(), nullptr);
        resource.setCollection(first);
        EXPECT_EQ(resource.getCollection(), first);
        EXPECT_EQ(first->getRefCount(), 2);
        // Moves the resource's reference: first drops from 2 to 1 and second rises from 1 to 2.
        resource.setCollection(second);
        EXPECT_EQ(first->getRefCount(), 1) << "a new collection releases the one before";
        EXPECT_EQ(second->getRefCount(), 2);
        // Setting the collection it already holds must leave the count at 2, neither adding a
        // reference nor losing one.
        resource.setCollection(second);
        EXPECT_EQ(second->getRefCount(), 2);
    }
    EXPECT_EQ(second->getRefCount(), 1) << "the resource's reference goes with it";

    // A resource read again lets its collection go, so that the next lookup builds it afresh
    // from the new properties.
    UIAttributeList attributes;
    attributes.setValue("name", "ColorTransforms");
    UIPropertyCollectionElement reread(u"ColorTransforms");
    reread.setCollection(second);
    EXPECT_EQ(second->getRefCount(), 2);
    reread.readAttributes(attributes);
    EXPECT_EQ(reread.getCollection(), nullptr);
    EXPECT_EQ(second->getRefCount(), 1) << "re-reading releases the resource's reference";
    // Gives back the references the test has held since creation. Both counts are at 1 here, so
    // these calls destroy the collections.
    first->release();
    second->release();
}
