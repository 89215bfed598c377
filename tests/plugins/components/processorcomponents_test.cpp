// The program's processing components in the component registry: each processor and its
// controller part once under their class ids, created through the host's holders as any
// plug-in is, the controller part answering the name lookup.
#include "sequencer/mixer/processors/components/processorcomponents.h"

#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/plugins/host/pluxaudiocomponent.h"
#include "sequencer/plugins/host/pluxeditcontroller.h"

#include <gtest/gtest.h>

using namespace ProcessorComponents;

TEST(ProcessorComponents, registerBothPartsUnderTheirClassIdsOnce) {
    EXPECT_EQ(countProcedures(true, kProcedureName, 50), 1);
    FComponentRegistry registry;
    ASSERT_TRUE(registerComponents(&registry));
    ASSERT_TRUE(registerComponents(&registry));
    struct Case {
        const char* what;
        const TUID* processor;
        const TUID* controller;
        const char8* lookedUp; // a control name the controller part answers, or null
    } cases[] = {
        {"input filter", &kInputFilterClass, &kInputFilterControllerClass, nullptr},
        {"compressor", &kCompressorClass, &kCompressorControllerClass, kCompThreshold},
        {"EQ", &kEqClass, &kEqControllerClass, kEqResetAll},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int32 found = 0;
        for (int32 i = 0; i < registry.countAllComponents(); i++)
            if (registry.getComponentAt(i)->getClassID() == FUID(*c.processor)) found++;
        EXPECT_EQ(found, 1);

        PluxAudioComponent* processor = PluxAudioComponent::createByClassID(FUID(*c.processor), &registry);
        ASSERT_NE(processor, nullptr);
        ASSERT_TRUE(processor->initialize());
        TUID controllerClass{};
        ASSERT_EQ(processor->getComponent()->getControllerClassId(&controllerClass), kResultOk);
        EXPECT_EQ(FUID(controllerClass), FUID(*c.controller));
        PluxEditController* controller =
            PluxEditController::createForClassID(FUID(controllerClass), &registry);
        ASSERT_NE(controller, nullptr);
        if (c.lookedUp) {
            FUnknown* object = controller->getPlugObject();
            IParameterNameLookup* lookup = nullptr;
            ASSERT_NE(object, nullptr);
            ASSERT_EQ(object->queryInterface(IParameterNameLookup::iid, reinterpret_cast<void**>(&lookup)),
                      kResultOk);
            Plux::ParamID id = 99;
            EXPECT_EQ(lookup->getParameterIdByName(c.lookedUp, &id), kResultOk);
            lookup->release();
        }
        processor->release();
        controller->release();
    }
}
