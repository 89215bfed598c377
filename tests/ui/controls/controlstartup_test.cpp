// What the control sources and their neighbours set up before the program runs: class
// registrations with their parents and versions, the components known by class
// id alone, the one-time procedures by name, kind and level (each exactly once), the translated
// texts by their keys (each once), the interface ids in their registry form (each distinct) and
// the language names.
#include "sequencer/base/objects/fuid.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/strings/ftranslatedstring.h"
#include "sequencer/base/values/cmvariant.h"
#include "sequencer/foundation/files/ffiletexts.h"
#include "sequencer/foundation/modules/fpowermanager.h"
#include "sequencer/foundation/settings/flocale.h"
#include "sequencer/ui/controls/colors/ucolorselectordialog.h"
#include "sequencer/ui/controls/colors/ucolorsetpopup.h"
#include "sequencer/ui/controls/displays/textlayout.h"
#include "sequencer/ui/controls/displays/utextview.h"
#include "sequencer/ui/controls/lists/ucolumnview.h"
#include "sequencer/ui/controls/lists/umatrixvalue.h"
#include "sequencer/ui/controls/lists/ustringlistwindow.h"
#include "sequencer/ui/controls/utooltiphandler.h"
#include "sequencer/ui/graphics/backend/iscreencapture.h"
#include "sequencer/ui/graphics/graphicsids.h"
#include "sequencer/ui/skin/uiwizardservice.h"
#include "sequencer/ui/skin/uskinmutations.h"
#include "sequencer/ui/values/columns/ucolumn.h"
#include "sequencer/ui/values/columns/ucolumnlist.h"
#include "sequencer/ui/views/icontrolclickhandler.h"
#include "sequencer/win/window/iplatformwindow.h"
#include "sequencer/win/window/mscontrol.h"

#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <string>

TEST(ControlStartUp, classesAreRegisteredOnceWithTheirParentAndVersion) {
    // The parent is compared by name and the version by number, so changing either in a class
    // needs the same change in its row here.
    struct Case {
        const char8* name;
        const char8* parent;
        int16 version;
    };
    const Case cases[] = {
        {"CmILink", "CmObject", 0}, {"CmILinkedList", "CmContainer", 0}, {"GDocument", "CmObject", 0},
        {"UColumn", "CmObject", 2}, {"UColumnList", "CmObject", 1},      {"CmVariant", "CmObject", 0},
    };
    // The test registers nothing itself, so each class has to be in the factory already when the
    // test starts.
    ClassFactory* factory = ClassFactory::instance();
    ASSERT_NE(factory, nullptr);
    for (const Case& c : cases) {
        const MetaClass* found = factory->findByName(c.name);
        // These two checks stop the test on failure, because the lines after them dereference the
        // class and its parent.
        ASSERT_NE(found, nullptr) << c.name;
        ASSERT_NE(found->getParent(), nullptr) << c.name;
        EXPECT_STREQ(found->getParent()->getClassName(), c.parent) << c.name;
        EXPECT_EQ(found->getVersion(), c.version) << c.name;
    }
    // The skin service is registered by class id only, under each of its four ids.
    for (const TUID& id : UIWizardService::kClassIds) {
        // Each id is looked up by itself, so leaving out one of the four registrations fails here
        // even if the others work.
        const MetaClass* found = factory->findByClassId(id);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->getClassName(), nullptr) << "no class name";
        // With no name to go by, the id has to lead to a creator, or the service could not be made
        // from this entry.
        EXPECT_NE(found->getCreator(), nullptr);
    }
    // The list-matrix value likewise, by its class id alone.
    const MetaClass* matrixValue = factory->findByClassId(UMatrixValue::kClassId);
    ASSERT_NE(matrixValue, nullptr);
    EXPECT_EQ(matrixValue->getClassName(), nullptr);
    FUnknown* made = matrixValue->createInstance();
    ASSERT_NE(made, nullptr);
    // The cast is unchecked and relies on the created object being an FObject. The type question
    // on the next line then confirms which class was made.
    auto* value = static_cast<FObject*>(made);
    EXPECT_TRUE(value->isTypeOf("UMatrixValue"));
    value->release();
    // The string list window likewise, answering its interface.
    const MetaClass* textList = factory->findByClassId(UStringListWindow::kClassId);
    ASSERT_NE(textList, nullptr);
    EXPECT_EQ(textList->getClassName(), nullptr);
    FUnknown* window = textList->createInstance();
    ASSERT_NE(window, nullptr);
    void* asked = nullptr;
    // A successful query hands out a reference of its own, so two releases follow: one for the
    // interface asked for and one for the object as created.
    EXPECT_EQ(window->queryInterface(IStringListWindow::iid, &asked), kResultOk);
    static_cast<FUnknown*>(asked)->release();
    window->release();
    // A variant made by name starts empty.
    FUnknown* variant = factory->createInstance("CmVariant");
    ASSERT_NE(variant, nullptr);
    // The cast goes down in two steps, from FUnknown to FObject and from there to CmVariant,
    // because the factory answers the base interface only.
    EXPECT_TRUE(static_cast<CmVariant*>(static_cast<FObject*>(variant))->isEmpty());
    variant->release();
}

TEST(ControlStartUp, eachTranslatedTextIsOneConstantKeyedByItsEnglishText) {
    struct Case {
        // This is a reference so that the address of the constant itself can be compared below.
        // With a copy in each row, all addresses would differ and a shared constant would go
        // unnoticed.
        FTranslatedString& text;
        const char16* key;
    };
    const Case cases[] = {
        {UToolTipHandler::kClickText, u"Click[Mouse]"},
        {kAllFileTypesText, u"All File Types"},
        {kReplaceQuestionText, u"Do you want to replace "},
        {UColumnView::kHideAllText, u"Hide All"},
        {UColumnView::kMoreText, u"More..."},
        {UColumnView::kShowAllText, u"Show All"},
        {UColorSelectorDialog::kBlueText, u"Blue"},
        {UColorSelectorDialog::kColorSelectorText, u"Color Selector"},
        {UColorSetPopup::kDefaultColorText, u"Default Color"},
        {UColorSelectorDialog::kGreenText, u"Green"},
        {UColorSelectorDialog::kRedText, u"Red"},
        {UColorSelectorDialog::kStandardColorsText, u"Standard Colors"},
        {UColorSelectorDialog::kValueText, u"Value"},
        {UTextView::kCopyText, u"Copy"},
        {UTextView::kEditText, u"Edit"},
    };
    // Duplicates are caught in two ways, by address and by key text. Two separate constants both
    // keyed "Red" would pass the first set and fail in the second.
    std::set<const FTranslatedString*> constants;
    std::set<std::u16string> keys;
    for (const Case& c : cases) {
        // The string built from the key on the next line needs a valid pointer, so a null key has
        // to end the test here.
        ASSERT_NE(c.text.key, nullptr);
        EXPECT_EQ(std::u16string(c.text.key), std::u16string(c.key)) << String(c.key).text8();
        // Without a translation the text shown is its key, trailing spaces included.
        EXPECT_EQ(std::u16string(FTranslatedString::get(c.text)), std::u16string(c.key))
            << String(c.key).text8();
        // insert answers false in its second member when the element was already in the set, which
        // is how a repeated constant or key shows up.
        EXPECT_TRUE(constants.insert(&c.text).second)
            << String(c.key).text8() << " has a constant of its own";
        EXPECT_TRUE(keys.insert(c.key).second) << String(c.key).text8() << " once";
    }
    // The layout puts this text in place of each tab. In the text layout tests "a\tb" therefore
    // becomes seven characters, 70 pixels at 10 pixels each.
    EXPECT_EQ(std::u16string(TextLayout::kTabText), u"     ")
        << "a plain text of five spaces stands for a tab";
}

TEST(ControlStartUp, columnCreatorsMakeTheDefaultColumnAndList) {
    ClassFactory* factory = ClassFactory::instance();
    ASSERT_NE(factory, nullptr);
    // The factory answers an FUnknown, so the result is cast down through FObject. The reference
    // belongs to the test, which releases it once the defaults are checked.
    auto* column = static_cast<UColumn*>(static_cast<FObject*>(factory->createInstance("UColumn")));
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(column->getWidth(), 0);
    EXPECT_EQ(column->getMinWidth(), 0);
    // The whole value is compared, not single bits: 0x13 is 0x10, 0x02 and 0x01 together. A
    // default flag added to the column fails here until this number is changed too.
    EXPECT_EQ(column->getFlags(), 0x13);
    column->release();
    auto* list = static_cast<UColumnList*>(static_cast<FObject*>(factory->createInstance("UColumnList")));
    ASSERT_NE(list, nullptr);
    // The list starts with the two lowest bits only, without the 0x10 that a single column has.
    EXPECT_EQ(list->getFlags(), 0x3);
    list->release();
}

TEST(ControlStartUp, eachProcedureIsRegisteredOnceWithItsKindAndLevel) {
    // Kind, name and level together identify a procedure. The same name may be asked for under
    // another kind or level and is then a different question.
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
    // The count has to be exactly 1: 0 means the procedure was never registered, and 2 means it
    // was registered twice and would be listed twice.
    for (const Case& c : cases)
        EXPECT_EQ(countProcedures(c.startUp, c.name, c.level), 1)
            << c.name << (c.startUp ? " start-up" : " shut-down");
    // The table has UControl as a start-up procedure at level 50. Changing only the level, or only
    // the kind, must find nothing; a count that ignored either one would still satisfy the table
    // above.
    EXPECT_EQ(countProcedures(true, "UControl", 49), 0) << "levels count";
    EXPECT_EQ(countProcedures(false, "UControl", 50), 0) << "kinds count";
}

TEST(ControlStartUp, interfaceIdsAndLanguageNamesAreTheTablesOnes) {
    struct Id {
        TUID id;
        const char8* text;
    };
    const Id ids[] = {
        {IControlClickHandler::iid, "{4D675C54-8A93-4D4C-A071-DF0584A61872}"},
        {IPlatformControl::iid, "{630AA236-7DDB-40BC-ACF6-ABD71A4CCE98}"},
        {IScreenCapture::iid, "{0B14BCB8-2C43-4795-BAB2-741775FD3166}"},
        {GraphicsIds::kDrawRoutineIds[0], "{21EA6D51-46E3-443C-91BA-876D1F1FCC34}"},
        {GraphicsIds::kDrawRoutineIds[1], "{4B1A3298-9DB3-42A3-9137-27588D100194}"},
        {IOffscreenUpdate::iid, "{52232AAD-E562-4DE7-830E-1E2498AED74F}"},
        {IStringListWindow::iid, "{F4AD4D6B-9AB0-4736-86BE-9F4A58A7AA79}"},
        {FPowerManager::kInterfaceId, "{F1C310A6-64C5-4944-B580-4E121F508B4F}"},
        {GraphicsIds::kInterfaceIds[0], "{742D5252-5741-4C5E-BF18-C4659BE2BDC1}"},
        {GraphicsIds::kInterfaceIds[1], "{9B513816-77D2-4A45-861B-3D9BC0314180}"},
        {GraphicsIds::kInterfaceIds[2], "{AC8F313B-1EC6-4CFC-8725-1A5AE29FD0CB}"},
        {GraphicsIds::kInterfaceIds[3], "{4E506309-6D03-4655-8662-7E67B3153844}"},
        {GraphicsIds::kInterfaceIds[4], "{131FFEDB-8912-478B-A988-A90878950DCD}"},
        {GraphicsIds::kInterfaceIds[5], "{EC8E9B13-45FD-4C56-87B4-7076D82F0F05}"},
        {GraphicsIds::kInterfaceIds[6], "{E5B0915D-9DE0-4CC5-B925-63DD2B53BF6D}"},
        {GraphicsIds::kInterfaceIds[7], "{1A3A4656-B0DF-4C36-8C12-87FF8BC4F726}"},
        {GraphicsIds::kInterfaceIds[8], "{6E727823-3816-41DB-901F-DD227B17F153}"},
        {GraphicsIds::kInterfaceIds[9], "{8F42CCBF-88AC-43E5-A075-D3786D8ED9F9}"},
        {GraphicsIds::kInterfaceIds[10], "{FED67522-858C-4ACA-8A02-BA408249C740}"},
        {GraphicsIds::kInterfaceIds[11], "{60F77F1C-109C-496E-B635-9F3353807517}"},
        {GraphicsIds::kInterfaceIds[12], "{498712FC-30B3-4272-A381-45BC34991F83}"},
        {GraphicsIds::kInterfaceIds[13], "{488E03BA-5632-4AC8-BA43-1EE0721D2632}"},
        {GraphicsIds::kInterfaceIds[14], "{C018DEC2-EE86-4889-8FFC-C32021156B68}"},
        {GraphicsIds::kInterfaceIds[15], "{395C40B4-97DA-44AC-907B-E0221F636EC2}"},
        {GraphicsIds::kInterfaceIds[16], "{10C17573-2E01-48E7-BD17-D92A35B1E04A}"},
        {GraphicsIds::kInterfaceIds[17], "{07CE4A20-A127-40EB-AD04-678906D195C9}"},
        {GraphicsIds::kInterfaceIds[18], "{5F990BDE-CF36-4AE0-8F50-7FFA5D7F1D48}"},
        {GraphicsIds::kInterfaceIds[19], "{BE0DA6A9-193B-4F9F-9278-C537CB72F74C}"},
    };
    // Each id is compared with those before it, so every pair is looked at once: the third id, for
    // example, is checked against the first and the second.
    for (size_t i = 0; i < std::size(ids); ++i) {
        FUID expected;
        // The text is parsed into an id and the ids are compared, rather than their spellings. A
        // malformed row stops the test here and is not mistaken for a wrong id.
        ASSERT_TRUE(expected.fromRegistryString(ids[i].text)) << ids[i].text;
        EXPECT_TRUE(expected == ids[i].id) << ids[i].text;
        for (size_t j = 0; j < i; ++j) EXPECT_FALSE(ids[j].id == ids[i].id) << ids[i].text << " is distinct";
    }
    // The table knows these entries only by position. This ties positions 4 and 5 to the
    // interfaces they stand for, so reordering the array is noticed.
    EXPECT_TRUE(GraphicsIds::kInterfaceIds[4] == IBitmapFilter::iid) << "the bitmap filters answer their ids";
    EXPECT_TRUE(GraphicsIds::kInterfaceIds[5] == IBitmapFilterFactory::iid);
    EXPECT_NE(ClassFactory::instance()->findByClassId(GraphicsIds::kFactoryClassId), nullptr)
        << "the graphics factory is made by its id";
    // Valid indices therefore run from 0 to 49, and the last row below is the end of the list. The
    // check comes first so that no name is asked for beyond a shorter list.
    ASSERT_EQ(FLocale::kLanguageCount, 50);
    struct Case {
        int32 index;
        const char16* name;
    };
    // The rows are samples that include the first and last index. Each is checked in both
    // directions, from index to name and from name back to index.
    const Case cases[] = {{0, u"English"}, {1, u"German"},    {18, u"Dutch"},
                          {39, u"Farsi"},  {46, u"Faeroese"}, {49, u"Brazilian Portuguese"}};
    for (const Case& c : cases) {
        EXPECT_EQ(String(FLocale::getLanguageName(c.index)), String(c.name)) << c.index;
        EXPECT_EQ(FLocale::findLanguageByName(c.name), c.index);
    }
    // Index 0 is also English, so a caller cannot tell an unknown name from that language by the
    // result alone.
    EXPECT_EQ(FLocale::findLanguageByName(u"Klingon"), 0) << "unknown names answer 0";
}
