// `PAliasPortController`, the controller behind the missing-ports choice: one row
// (`PPortMapping`) per alias port that carries connections, sources first, then by type, and the
// confirmation that hands each alias port's connections to the port chosen for it, remembering
// the choice as an ID mapping when asked. While it lives it is an idle listener of the UI
// controller and drops, on each idle step, the rows whose alias port was replaced meanwhile.
// The dialog and its "Mappings" tree view are built with the skins and trees. Main thread only.
#pragma once

#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/ui/values/controllers/fcontroller.h"

class CmContainer;
class PPortMapping;

class PAliasPortController : public FController {
public:
    FOBJECT_TYPE(PAliasPortController, FController)

    // One unmapped row per PAliasPort of ports (other entries skipped), in port order.
    explicit PAliasPortController(const CmContainer& ports);
    PAliasPortController(const PAliasPortController& other);
    PAliasPortController& operator=(const PAliasPortController&) = delete;
    ~PAliasPortController() override;

    CmObject* clone() const override { return new PAliasPortController(*this); }
    // "modal apply": apply(); "Idle": drops the rows whose alias port has no connection left.
    int32 handleMessage(FMessage* message) override;

    // For each row with a chosen port, in display order: the chosen port takes over the alias
    // port's connections; with map always, the choice becomes an ID mapping of the registry.
    void apply();

    int32 countRows() const { return rows.count(); }
    PPortMapping* getRow(int32 index) const;

private:
    void listenToIdle();
    // Unmaps the rows whose chosen port is no longer registered.
    void forgetUnregisteredChoices();

    // PPortMapping rows in display order; owned.
    CmArray rows{0, 10};
};
