// `PStudioSetup`, the record of the devices the user added to the studio, kept in the settings
// pool (group "Studio", entry "DeviceList") and read at the next start; and `PStudioSetupItem`,
// one such device: the component category it was made from and its class name.
//
// The setup owns its items. The studio builds one at shut-down and reads it at start-up; the
// items are only names, and the studio makes devices from them only through the component
// registry, type-tested. Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/containers/cmarray.h"

class PStudioSetupItem : public CmObject {
public:
    CMOBJECT_CLASS(PStudioSetupItem, CmObject)

    PStudioSetupItem() = default;
    PStudioSetupItem(const ConstString& category, const ConstString& name);
    PStudioSetupItem(const PStudioSetupItem& other);
    PStudioSetupItem& operator=(const PStudioSetupItem&) = delete;

    // "Category" and "Name", both strings.
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;
    CmObject* clone() const override { return new PStudioSetupItem(*this); }

    const String& getCategory() const { return category; }
    const String& getName() const { return name; }

private:
    String category;
    String name;
};

class PStudioSetup : public CmObject {
public:
    CMOBJECT_CLASS(PStudioSetup, CmObject)

    PStudioSetup();
    PStudioSetup(const PStudioSetup& other);
    PStudioSetup& operator=(const PStudioSetup&) = delete;

    // Every item as an element of the sub-list "Devices"; reading appends a copy of each element
    // (an element without a name is skipped and makes the answer false).
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;
    // The older form: a container of `CmString` class names, each an item of "Device Class".
    bool load(CmArchive& archive) override;
    bool save(CmArchive& archive) override;
    CmObject* clone() const override { return new PStudioSetup(*this); }

    // Takes over the caller's reference.
    void addItem(PStudioSetupItem* item);
    int32 countItems() const { return items.count(); }
    PStudioSetupItem* getItem(int32 index) const;

private:
    CmArray items{0, 10};
};
