// `UHostMenuBar`: the object through which a plug-in module adds items to the program's menus
// and removes them again. Modules make one through the host's service provider by its class id.
//
// It works on the menu bar the application installs with `setHostMenuSupport`, which also
// registers the commands and makes the items; without it every operation fails. An item a
// module added carries the module's id as decimal text in its identifier name and flag
// `kModuleItem`. Reference counted; main thread only.
#pragma once

#include "sequencer/foundation/modules/ihostservices.h"

class UMenu;
class UMenuItem;

// What the application offers for module menu items; not owned.
class IHostMenuSupport {
public:
    virtual ~IHostMenuSupport() = default;
    // The menu bar: a menu whose items hold the menus; null when there is none.
    virtual UMenu* getMenuBar() = 0;
    // Registers the command for modules (clearing its flag bit 1).
    virtual void registerCommand(const char8* category, const char8* name) = 0;
    // A new item for the command in menu at index (-1 appends), or null.
    virtual UMenuItem* insertMenuItem(UMenu* menu, const char8* category, const char8* name, bool flag,
                                      int32 index) = 0;
    // The UI controller's first chance to remove a module's items; true when it did.
    virtual bool removeModuleItems(uint64 id) = 0;
};

void setHostMenuSupport(IHostMenuSupport* support);

class UHostMenuBar : public CmObject, public IHostMenuBar {
public:
    CMOBJECT_CLASS(UHostMenuBar, CmObject)

    static constexpr int32 kModuleItem = 0x100;

    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return CmObject::addRef(); }
    uint32 release() override { return CmObject::release(); }

    tresult addMenuItem(uint64 id, const char8* menuName, bool flag, int32 position, const char8* category,
                        const char8* name) override;
    tresult removeMenuItems(uint64 id) override;
};
