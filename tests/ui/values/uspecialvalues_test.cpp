// The colour, bitmap, date, time and command values.
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/ui/commands/gcommand.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "sequencer/ui/graphics/ubitmap.h"
#include "sequencer/ui/values/gcommandvalue.h"
#include "sequencer/ui/values/ubitmapvalue.h"
#include "tests/support/valuetest.h"

#include <string>
#include <vector>

namespace {

// Stores the value, restores a fresh one of the same class from attributes and from the binary
// archive, and answers the two copies (each with one reference).
struct RoundTrip {
    CmObject* fromAttributes = nullptr;
    CmObject* fromArchive = nullptr;
    // Releasing here also covers a run that an assertion ends early; a copy that was never made is
    // still null and is skipped.
    ~RoundTrip() {
        if (fromAttributes) fromAttributes->release();
        if (fromArchive) fromArchive->release();
    }
};

// The copies go out by reference because ASSERT macros need a function returning void. A failed
// ASSERT leaves only this helper, not the calling test, so callers have to check the copies
// themselves.
void roundTrip(UValue& value, RoundTrip& out) {
    FAttributes attributes;
    ASSERT_TRUE(value.storeAttributes(attributes));
    out.fromAttributes = castToCmObject(ClassFactory::instance()->createInstance(value.getClassName()));
    ASSERT_NE(out.fromAttributes, nullptr);
    // The attributes hold no object of their own here, so the copy is first made by class name and
    // then filled.
    ASSERT_TRUE(out.fromAttributes->restoreAttributes(attributes));

    FMemoryStream stream;
    {
        CmBinaryArchive writer(&stream, true);
        ASSERT_TRUE(writer.writeObject(&value));
    }
    stream.rewind();
    CmBinaryArchive reader(&stream, false);
    // The archive creates the object itself, unlike the attribute path above, so this also shows
    // that the class can be made while reading.
    out.fromArchive = reader.readObject(value.getClassName());
    ASSERT_NE(out.fromArchive, nullptr);
}

UValue* asValue(CmObject* object) {
    return UValue::cast(object);
}

// Lives as long as the test program, so SetUp empties it before each test.
std::vector<std::string> dispatched;

// Notes "category/name" for calls that execute; a call with execute false leaves no entry. Both
// kinds are answered with 1.
int32 recordDispatch(GCommand& command, int32, bool execute) {
    if (execute) dispatched.push_back(std::string(command.category.text8()) + "/" + command.name.text8());
    return 1;
}

// Puts recordDispatch in place of real command dispatch for the length of one test. The hook is
// set through a static method and so outlasts the fixture object; TearDown has to clear it, or
// later tests would still write to the list.
class SpecialValues : public ValueTest {
protected:
    void SetUp() override {
        ValueTest::SetUp();
        dispatched.clear();
        GCommandManager::setDispatchHook(&recordDispatch);
    }
    void TearDown() override {
        GCommandManager::setDispatchHook(nullptr);
        ValueTest::TearDown();
    }
};

} // namespace

//------------------------------------------------------------------------------------------------
// Bitmap values

TEST_F(SpecialValues, bitmapValueIsOnExactlyWhileItHoldsABitmap) {
    UBitmapValue value;
    // With immediate notification the change counts can be checked straight after each call,
    // without a deliver() in between.
    value.setImmediateNotification(true);
    ChangeRecorder changes;
    value.addDependent(&changes);
    EXPECT_EQ(value.getValue(), 0);

    // The new bitmap starts with the test's own reference. The value adds a second while it holds
    // the bitmap, so the count goes from 1 to 2 and back to 1 once null is set.
    UBitmap* bitmap = new UBitmap(UPoint(4, 3), 0);
    value.setBitmap(bitmap);
    EXPECT_EQ(value.getBitmap(), bitmap);
    EXPECT_EQ(value.getValue(), 1);
    EXPECT_EQ(bitmap->getRefCount(), 2);
    EXPECT_EQ(changes.count(UValue::kChanged), 1);

    value.setBitmap(bitmap);
    EXPECT_EQ(changes.count(UValue::kChanged), 1) << "the same bitmap changes nothing";
    EXPECT_EQ(bitmap->getRefCount(), 2);

    value.setValue(0);
    EXPECT_EQ(value.getValue(), 1) << "the state follows the bitmap alone";

    value.setBitmap(nullptr);
    EXPECT_EQ(value.getValue(), 0);
    EXPECT_EQ(bitmap->getRefCount(), 1) << "the bitmap is released";
    EXPECT_EQ(changes.count(UValue::kChanged), 2);

    value.setValue(1);
    EXPECT_EQ(value.getValue(), 0) << "no integer turns the value on without a bitmap";
    // Stored data can't switch the value on either: the restore succeeds, but the state is still 0
    // because no bitmap came with it.
    FAttributes forged;
    forged.setInt("Value", 1);
    ASSERT_TRUE(value.restoreAttributes(forged));
    EXPECT_EQ(value.getValue(), 0);
    EXPECT_EQ(value.getBitmap(), nullptr);
    // The recorder was declared after the value and is destroyed first, so it has to be taken off
    // the value's dependents before the scope ends.
    value.removeDependent(&changes);
    bitmap->release();
}

// setBitmapEdited goes further than setBitmap: it tells the controller, with the tag 4 it was
// attached under, and the application observer. Setting the same bitmap again still adds a second
// journal entry.
TEST_F(SpecialValues, bitmapValueCopiesHoldTheBitmapAndEditsAreReported) {
    EditRecorder controller;
    UBitmap* bitmap = new UBitmap(UPoint(2, 2), 1);
    UBitmapValue* value = new UBitmapValue;
    value->setController(&controller, 4, false);
    value->setBitmapEdited(bitmap);
    EXPECT_EQ(controller.journal, (std::vector<std::string>{"edit 4"}));
    ASSERT_EQ(observer.values.size(), 1u);
    value->setBitmapEdited(bitmap);
    EXPECT_EQ(controller.journal.size(), 2u) << "an edit is reported even without a change";

    // A clone shares the bitmap and takes its own reference: test, value and clone make 3. Each
    // release then gives back exactly one, so the clone's bitmap outlives the original value.
    auto* copy = static_cast<UBitmapValue*>(value->clone());
    EXPECT_EQ(copy->getBitmap(), bitmap);
    EXPECT_EQ(copy->getValue(), 1);
    EXPECT_EQ(bitmap->getRefCount(), 3);
    value->release();
    EXPECT_EQ(bitmap->getRefCount(), 2);
    copy->release();
    EXPECT_EQ(bitmap->getRefCount(), 1);
    bitmap->release();
}

//------------------------------------------------------------------------------------------------
// Command values

TEST_F(SpecialValues, commandValueFindsItsCommandAndPerformsItOnAnEdit) {
    // The command is registered first so that the value built from the same category and name can
    // find it. The value keeps the command as its controller, which is how an edit reaches it.
    GCommandManager* manager = GCommandManager::instance();
    GCommand* command = manager->registerCommand("Transport", "Value Test Start");
    ASSERT_NE(command, nullptr);

    GCommandValue byName("Transport", "Value Test Start");
    EXPECT_EQ(byName.getCommand(), command);
    EXPECT_EQ(byName.getController(), command);
    EXPECT_EQ(byName.getTag(), 0);

    GCommandValue direct(command);
    EXPECT_EQ(direct.getCommand(), command);

    // An unknown name is no error: the value has neither command nor controller, and its edit
    // dispatches nothing.
    GCommandValue missing("Transport", "No Such Command");
    EXPECT_EQ(missing.getCommand(), nullptr);
    EXPECT_EQ(missing.getController(), nullptr);
    missing.getPlug()->setValueEdited(1);
    EXPECT_TRUE(dispatched.empty());
    EXPECT_EQ(observer.values.size(), 1u) << "the application observer still hears the edit";

    byName.getPlug()->setValueEdited(0);
    EXPECT_TRUE(dispatched.empty()) << "an edit to 0 performs nothing";
    // Only this edit to a nonzero value performs the command, so the list holds exactly one entry
    // after the two edits through byName.
    byName.getPlug()->setValueEdited(1);
    EXPECT_EQ(dispatched, (std::vector<std::string>{"Transport/Value Test Start"}));

    GCommandValue copy(byName);
    EXPECT_EQ(copy.getCommand(), command);
    // getCommand answers from the current controller. A copy starts with the command of its
    // source, but once a controller of another kind takes its place the answer is null.
    EditRecorder notACommand;
    copy.setController(&notACommand, 0, false);
    EXPECT_EQ(copy.getCommand(), nullptr) << "only a command is answered";
    // The manager is shared by the whole program, so the test takes its command out again.
    manager->removeCommand("Transport", "Value Test Start");
}

//------------------------------------------------------------------------------------------------
// Persistence and registration

TEST_F(SpecialValues, everyValueClassRoundTripsAndIsMadeByName) {
    struct Case {
        const char* className;
        const char* parentName;
        int32 value;
    };
    // The value column holds what each class can really store: a bitmap value without a bitmap
    // stays 0 whatever is set, while 1 for the command value shows that a nonzero state survives
    // both paths.
    const Case cases[] = {
        {"UBitmapValue", "UValue", 0},
        {"GCommandValue", "UValue", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className);
        const MetaClass* record = ClassFactory::instance()->findByName(c.className);
        ASSERT_NE(record, nullptr);
        // The parent is checked before its name is read, since a root class would have none.
        ASSERT_NE(record->getParent(), nullptr);
        EXPECT_STREQ(record->getParent()->getClassName(), c.parentName);
        UValue* value = asValue(castToCmObject(ClassFactory::instance()->createInstance(c.className)));
        ASSERT_NE(value, nullptr);
        value->setValue(c.value);
        // Declared inside the loop, so both copies are released at the end of each pass.
        RoundTrip copies;
        roundTrip(*value, copies);
        // These checks also stop the test when roundTrip gave up early and left a copy null.
        ASSERT_NE(asValue(copies.fromAttributes), nullptr);
        ASSERT_NE(asValue(copies.fromArchive), nullptr);
        EXPECT_STREQ(copies.fromArchive->getClassName(), c.className);
        EXPECT_EQ(asValue(copies.fromAttributes)->getValue(), c.value);
        EXPECT_EQ(asValue(copies.fromArchive)->getValue(), c.value);
        value->release();
    }
}
