// What the control sources and their neighbours set up before the program runs: class
// registrations with their parents and versions, the one-time procedures by name, kind and
// level (each exactly once), interface ids and the language names.
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/settings/flocale.h"
#include "sequencer/ui/controls/lists/ucolumnview.h"
#include "sequencer/ui/controls/lists/umatrixvalue.h"
#include "sequencer/ui/graphics/backend/iscreencapture.h"
#include "sequencer/ui/skin/uiwizardservice.h"
#include "sequencer/ui/skin/uskinmutations.h"
#include "sequencer/ui/values/columns/ucolumn.h"
#include "sequencer/ui/values/columns/ucolumnlist.h"
#include "sequencer/ui/views/icontrolclickhandler.h"
#include "sequencer/win/window/mscontrol.h"

#include <gtest/gtest.h>

#include <string>

TEST(ControlStartUp, classesAreRegisteredOnceWithTheirParentAndVersion) {
    struct Case {
        const char8* name;
        const char8* parent;
        int16 version;
    };
    const Case cases[] = {
        {"CmILink", "CmObject", 0}, {"CmILinkedList", "CmContainer", 0}, {"GDocument", "CmObject", 0},
        {"UColumn", "CmObject", 2}, {"UColumnList", "CmObject", 1},
    };
    ClassFactory* factory = ClassFactory::instance();
    ASSERT_NE(factory, nullptr);
    for (const Case& c : cases) {
        const MetaClass* found = factory->findByName(c.name);
        ASSERT_NE(found, nullptr) << c.name;
        ASSERT_NE(found->getParent(), nullptr) << c.name;
        EXPECT_STREQ(found->getParent()->getClassName(), c.parent) << c.name;
        EXPECT_EQ(found->getVersion(), c.version) << c.name;
    }
    // The skin service is registered by class id only, under each of its four ids.
    for (const TUID& id : UIWizardService::kClassIds) {
        const MetaClass* found = factory->findByClassId(id);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->getClassName(), nullptr) << "no class name";
        EXPECT_NE(found->getCreator(), nullptr);
    }
    // The list-matrix value likewise, by its class id alone.
    const MetaClass* matrixValue = factory->findByClassId(UMatrixValue::kClassId);
    ASSERT_NE(matrixValue, nullptr);
    EXPECT_EQ(matrixValue->getClassName(), nullptr);
    FUnknown* made = matrixValue->createInstance();
    ASSERT_NE(made, nullptr);
    auto* value = static_cast<FObject*>(made);
    EXPECT_TRUE(value->isTypeOf("UMatrixValue"));
    value->release();
}

TEST(ControlStartUp, columnCreatorsMakeTheDefaultColumnAndList) {
    ClassFactory* factory = ClassFactory::instance();
    ASSERT_NE(factory, nullptr);
    auto* column = static_cast<UColumn*>(static_cast<FObject*>(factory->createInstance("UColumn")));
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(column->getWidth(), 0);
    EXPECT_EQ(column->getMinWidth(), 0);
    EXPECT_EQ(column->getFlags(), 0x13);
    column->release();
    auto* list = static_cast<UColumnList*>(static_cast<FObject*>(factory->createInstance("UColumnList")));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getFlags(), 0x3);
    list->release();
}

TEST(ControlStartUp, eachProcedureIsRegisteredOnceWithItsKindAndLevel) {
    struct Case {
        bool startUp;
        const char8* name;
        uint32 level;
    };
    const Case cases[] = {
        {true, "UControl", 50},
        {true, "UColorCell", 50},
        {true, "UKeyCode", 50},
        {false, "TipExSpy", 50},
        {false, USkinMutations::kProcedureName, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(countProcedures(c.startUp, c.name, c.level), 1)
            << c.name << (c.startUp ? " start-up" : " shut-down");
    EXPECT_EQ(countProcedures(true, "UControl", 49), 0) << "levels count";
    EXPECT_EQ(countProcedures(false, "UControl", 50), 0) << "kinds count";
}

TEST(ControlStartUp, interfaceIdsAndLanguageNamesAreTheTablesOnes) {
    // {4D675C54-8A93-4D4C-A071-DF0584A61872}, {630AA236-7DDB-40BC-ACF6-ABD71A4CCE98} and
    // {0B14BCB8-2C43-4795-BAB2-741775FD3166}.
    EXPECT_TRUE(IControlClickHandler::iid == makeTUID(0x4D675C54, 0x8A934D4C, 0xA071DF05, 0x84A61872));
    EXPECT_TRUE(IPlatformControl::iid == makeTUID(0x630AA236, 0x7DDB40BC, 0xACF6ABD7, 0x1A4CCE98));
    EXPECT_TRUE(IScreenCapture::iid == makeTUID(0x0B14BCB8, 0x2C434795, 0xBAB27417, 0x75FD3166));
    ASSERT_EQ(FLocale::kLanguageCount, 50);
    struct Case {
        int32 index;
        const char16* name;
    };
    const Case cases[] = {{0, u"English"}, {1, u"German"},    {18, u"Dutch"},
                          {39, u"Farsi"},  {46, u"Faeroese"}, {49, u"Brazilian Portuguese"}};
    for (const Case& c : cases) {
        EXPECT_EQ(String(FLocale::getLanguageName(c.index)), String(c.name)) << c.index;
        EXPECT_EQ(FLocale::findLanguageByName(c.name), c.index);
    }
    EXPECT_EQ(FLocale::findLanguageByName(u"Klingon"), 0) << "unknown names answer 0";
}
