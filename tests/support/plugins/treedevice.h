// A plug-in controller device over the SDK's own edit controller (EditControllerEx1) with the
// units, parameters and program list a test gives, held through the host's edit-controller
// holder; no module is loaded. Header-only; the thread of the test.
#pragma once

#include "sequencer/foundation/modules/fcomponentdescription.h"
#include "sequencer/plugins/catalog/pluxpluginfomanager.h"
#include "sequencer/plugins/device/pluxctrleffect.h"
#include "sequencer/plugins/device/pluxparamvalue.h"
#include "sequencer/plugins/device/pluxunitnode.h"
#include "sequencer/plugins/host/pluxeditcontroller.h"
#include "sequencer/plugins/sdk/editcontrollerex1.h"
#include "sequencer/plugins/sdk/parameter.h"
#include "sequencer/plugins/sdk/programlist.h"

#include <string>
#include <vector>

namespace treedevice {

struct UnitRow {
    int32 id;
    int32 parent;
    const char16* name;
    int32 programList;
};

struct ParamRow {
    int32 id;
    int32 unit;
    int32 flags;
    int32 steps;
};

// The device and its controller; the tree is built by the test (buildParameterTree).
class TreeDevice {
public:
    TreeDevice(std::vector<UnitRow> units, std::vector<ParamRow> params, int32 programCount = 0) {
        sdk = new Plux::EditControllerEx1();
        for (const UnitRow& row : units)
            sdk->addUnit(new Plux::Unit(row.name, row.id, row.parent, row.programList));
        if (programCount > 0) {
            auto* list = new Plux::ProgramList(u"Programs", 50, 1);
            for (int32 i = 0; i < programCount; ++i) list->addProgram(u"Program");
            sdk->addProgramList(list);
        }
        for (const ParamRow& row : params) {
            const std::u16string title = u"P" + std::u16string(1, char16(u'0' + row.id % 10));
            sdk->getParameters().addParameter(new Plux::Parameter(title.c_str(),
                                                                  static_cast<Plux::ParamID>(row.id), nullptr,
                                                                  0.25, row.steps, row.flags, row.unit));
        }
        FUID cid(0x11223344, 5, 6, 7);
        auto* description =
            new FComponentDescription(PluxPlugInfoManager::kControllerCategory, u"Tree", 0, nullptr, &cid);
        holder = new PluxEditController(static_cast<FUnknown*>(static_cast<IPluxEditController*>(sdk)),
                                        description);
        description->release();
        holder->initialize();
        device = new PluxCtrlEffect("fx", u"Fx");
        device->setEditController(holder);
    }
    ~TreeDevice() {
        device->releaseParameterTree();
        device->release();
        holder->release();
        sdk->release();
    }

    // The tree's shape: "name(child child ...)" depth first, values as "#id".
    static std::string shapeOf(FNode* node) {
        std::string out = node->getName();
        auto* unit = PluxUnitNode::cast(node);
        std::string inner;
        if (unit)
            for (int32 i = 0; i < unit->countParamValues(); ++i)
                inner += (inner.empty() ? "#" : " #") +
                         std::to_string(unit->getParamValueObjectAt(i)->getParameterId());
        for (int32 i = 0; i < node->countChildren(); ++i)
            inner += (inner.empty() ? "" : " ") + shapeOf(node->childAt(i));
        return inner.empty() ? out : out + "(" + inner + ")";
    }

    Plux::EditControllerEx1* sdk;
    PluxEditController* holder;
    PluxCtrlEffect* device;
};

} // namespace treedevice
