// A controller with units and program lists answers the host's unit questions and reports list
// changes through the unit handler.
#include "sequencer/plugins/sdk/editcontrollerex1.h"

#include "tests/support/plugins/fakeplughost.h"

#include <gtest/gtest.h>

using fakeplughost::RecordingComponentHandler;

namespace {

std::u16string nameOf(Plux::ProgramList& list, int32 index) {
    Plux::String128 text{};
    if (list.getProgramName(index, text) != kResultOk) return u"<none>";
    return text;
}

} // namespace

TEST(PluxProgramList, namesItsProgramsAndStandsAsAProgramChangeParameter) {
    auto* list = new Plux::ProgramList(u"Factory", 7, 1);
    for (const char16* name : {u"Soft", u"Medium", u"Loud"}) list->addProgram(name);
    EXPECT_EQ(list->getInfo().programCount, 3);

    struct Case {
        int32 index;
        std::u16string name;
    };
    // Three programs give the valid indexes 0 to 2; both 3 and -1 must be refused.
    const Case cases[] = {{0, u"Soft"}, {2, u"Loud"}, {3, u"<none>"}, {-1, u"<none>"}};
    for (const Case& c : cases) EXPECT_EQ(nameOf(*list, c.index), c.name) << c.index;
    // The rename comes before the parameter is first asked for, so the parameter built from the
    // list shows "Middle".
    EXPECT_EQ(list->setProgramName(1, u"Middle"), kResultOk);
    EXPECT_EQ(list->setProgramName(3, u"x"), kResultFalse);

    Plux::StringListParameter* parameter = list->getParameter();
    // The first call builds the parameter and later calls return that same object. It takes the
    // list's id 7 and unit 1.
    EXPECT_EQ(list->getParameter(), parameter);
    EXPECT_EQ(parameter->getInfo().id, 7u);
    EXPECT_EQ(parameter->getInfo().unitId, 1);
    EXPECT_EQ(parameter->getInfo().flags, 0x8009);
    // Three entries are two steps apart, so the normalized value 0.5 below lands on index 1.
    EXPECT_EQ(parameter->getInfo().stepCount, 2);
    Plux::String128 text;
    parameter->toString(0.5, text);
    EXPECT_EQ(std::u16string(text), u"Middle");
    list->addProgram(u"Later");
    EXPECT_EQ(parameter->getInfo().stepCount, 2) << "programs added later are not appended";

    Plux::String128 value;
    EXPECT_EQ(list->getProgramInfo(0, "style", value), kResultFalse);
    EXPECT_TRUE(list->setProgramInfo(0, "style", u"Jazz"));
    EXPECT_EQ(list->getProgramInfo(0, "style", value), kResultOk);
    EXPECT_EQ(std::u16string(value), u"Jazz");
    // Storing an empty text succeeds, yet reading it back fails just as for an attribute that was
    // not set.
    EXPECT_TRUE(list->setProgramInfo(1, "style", u""));
    EXPECT_EQ(list->getProgramInfo(1, "style", value), kResultFalse) << "an empty value counts as none";
    EXPECT_FALSE(list->setProgramInfo(9, "style", u"x"));
    EXPECT_EQ(list->hasPitchNames(0), kResultFalse);

    // The copy takes the program names as they stand, including the rename, but starts without
    // attributes.
    Plux::ProgramList copy(*list);
    EXPECT_EQ(nameOf(copy, 1), u"Middle");
    EXPECT_EQ(copy.getProgramInfo(0, "style", value), kResultFalse) << "attributes are not copied";
    list->release();
}

TEST(PluxEditControllerEx1, answersUnitsAndListsAndReportsTheirChanges) {
    auto* controller = new Plux::EditControllerEx1;
    auto* handler = new RecordingComponentHandler;
    controller->setComponentHandler(handler);

    // The controller takes over the reference of each unit and list passed in, which is why the
    // test does not release them itself.
    EXPECT_TRUE(controller->addUnit(new Plux::Unit(u"Root", 0, Plux::kNoParentUnitId, 20)));
    EXPECT_TRUE(controller->addUnit(new Plux::Unit(u"Drums", 1, 0)));
    auto* second = new Plux::ProgramList(u"Second", 10, 1);
    auto* pitched = new Plux::ProgramListWithPitchNames(u"Kits", 20, 0);
    pitched->addProgram(u"Kit A");
    pitched->addProgram(u"Kit B");
    // The list with id 20 goes in first although the one with id 10 was created before it, so
    // index 1 must yield id 10.
    EXPECT_TRUE(controller->addProgramList(pitched));
    EXPECT_TRUE(controller->addProgramList(second));
    auto* twin = new Plux::ProgramList(u"Twin", 20, 0);
    // The extra reference keeps the twin alive through its refusal: the count goes from 2 to 1 and
    // can still be read. It is refused because id 20 is already taken.
    twin->addRef();
    EXPECT_FALSE(controller->addProgramList(twin));
    EXPECT_EQ(twin->getRefCount(), 1) << "a refused list is released";
    twin->release();

    EXPECT_EQ(controller->getUnitCount(), 2);
    Plux::UnitInfo unit{};
    EXPECT_EQ(controller->getUnitInfo(1, &unit), kResultOk);
    EXPECT_EQ(std::u16string(unit.name), u"Drums");
    EXPECT_EQ(controller->getUnitInfo(2, &unit), kResultFalse);
    EXPECT_EQ(controller->getProgramListCount(), 2);
    Plux::ProgramListInfo list{};
    EXPECT_EQ(controller->getProgramListInfo(1, &list), kResultOk);
    EXPECT_EQ(list.id, 10) << "by insertion order, whatever the id";
    EXPECT_EQ(controller->getProgramListInfo(2, &list), kResultFalse);

    Plux::String128 text;
    EXPECT_EQ(controller->getProgramName(20, 1, text), kResultOk);
    EXPECT_EQ(std::u16string(text), u"Kit B");
    EXPECT_EQ(controller->getProgramName(99, 0, text), kResultFalse);
    // Names are read and changed by list id and program index; the unknown id 99 is refused for
    // both.
    EXPECT_EQ(controller->setProgramName(20, 0, u"Kit Zero"), kResultOk);
    EXPECT_EQ(controller->setProgramName(99, 0, u"x"), kResultFalse);

    EXPECT_EQ(controller->hasProgramPitchNames(10, 0), kResultFalse) << "a plain list has no pitch names";
    // Even a list that can hold pitch names answers no until the program has at least one.
    EXPECT_EQ(controller->hasProgramPitchNames(20, 0), kResultFalse);
    EXPECT_TRUE(pitched->setPitchName(0, 36, u"Kick"));
    EXPECT_EQ(controller->hasProgramPitchNames(20, 0), kResultOk);
    EXPECT_EQ(controller->getProgramPitchName(20, 0, 36, text), kResultOk);
    EXPECT_EQ(std::u16string(text), u"Kick");
    EXPECT_EQ(controller->getProgramPitchName(20, 0, 38, text), kResultFalse);
    EXPECT_FALSE(pitched->setPitchName(5, 36, u"x"));
    EXPECT_TRUE(pitched->removePitchName(0, 36));
    EXPECT_TRUE(pitched->removePitchName(0, 36)) << "nothing left to remove tells nobody";
    // The two reports come from setting the pitch name and from first removing it. They carry the
    // list id and -1 in place of a program index, although just program 0 was touched.
    EXPECT_EQ(handler->calls,
              (std::vector<std::string>{"programListChange 20 -1", "programListChange 20 -1"}));

    // Emptied so that the checks below see nothing but what the unit selection causes.
    handler->calls.clear();
    // The selection is stored without a check against the units: 5 is accepted although the units
    // added have ids 0 and 1.
    EXPECT_EQ(controller->selectUnit(5), kResultOk);
    EXPECT_EQ(controller->getSelectedUnit(), 5);
    EXPECT_TRUE(handler->calls.empty()) << "selecting tells nobody";
    EXPECT_EQ(controller->notifyUnitSelection(), kResultOk);
    EXPECT_EQ(handler->calls, (std::vector<std::string>{"unitSelection 5"}));

    Plux::UnitID byBus = 0;
    EXPECT_EQ(controller->getUnitByBus(Plux::kEvent, Plux::kInput, 0, 0, &byBus), kResultFalse);
    EXPECT_EQ(controller->setUnitProgramData(20, 0, nullptr), kResultFalse);

    // The handler is already set, yet switching this off takes effect at once. The unit handler is
    // therefore asked for at each notification and not kept from setComponentHandler.
    handler->offerUnitHandler = false;
    EXPECT_EQ(controller->notifyProgramListChange(20, -1), kResultFalse);
    controller->setComponentHandler(nullptr);
    EXPECT_EQ(controller->notifyUnitSelection(), kResultFalse);

    void* answer = nullptr;
    ASSERT_EQ(controller->queryInterface(IPluxUnitInfo::iid, &answer), kResultOk);
    static_cast<FUnknown*>(answer)->release();
    for (const char* name : {"EditControllerEx1", "EditController", "ComponentBase", "FObject"})
        EXPECT_TRUE(controller->isTypeOf(name)) << name;

    // Keeps the list alive past the controller, so its dependents can be counted afterwards.
    pitched->addRef();
    controller->release();
    // The controller must remove itself as a dependent before it goes; otherwise a later change to
    // a surviving list would notify a destroyed object.
    EXPECT_EQ(pitched->countDependents(), 0) << "the controller left its lists";
    EXPECT_EQ(pitched->getRefCount(), 1);
    pitched->release();
    // The controller dropped its references when the handler was set to null, so this releases the
    // test's own.
    handler->release();
}
