// The local host information: the host name and the machine's own IPv4 addresses, for the
// messenger's announcements and for plug-ins through `IHostInfo` (created by class id).
//
// The addresses come from getifaddrs: interfaces that are up, non-loopback ones first (a lookup
// of the own host name gives a loopback address here, useless to peers), then loopback ones.
// One thread uses an object at a time.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/strings/fstring.h"

class CmArray;

class IHostInfo : public FUnknown {
public:
    // {BF9D436F-F792-4635-89ED-1234829B3E9F}; also the class id of the object.
    static constexpr TUID iid = makeTUID(0xBF9D436F, 0xF7924635, 0x89ED1234, 0x829B3E9F);

    // The most addresses `getAddresses` hands out: list must have room for kMaxAddresses + 1
    // pointers (the addresses, then a null pointer). 0 on success: list holds the dotted texts,
    // hostName the host name, valid until the next call or the object's destruction. 1 when the
    // information is not available: both outputs null (when given).
    static constexpr int32 kMaxAddresses = 16;
    virtual tresult getAddresses(char8** list, char8** hostName) = 0;

protected:
    ~IHostInfo() = default;
};

class NHostInfo : public FObject, public IHostInfo {
public:
    NHostInfo();
    ~NHostInfo() override;
    NHostInfo(const NHostInfo&) = delete;
    NHostInfo& operator=(const NHostInfo&) = delete;

    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    tresult getAddresses(char8** list, char8** hostName) override;

    // Adds the own addresses as `CmString`s ("%d.%d.%d.%d") to addresses, which becomes owning,
    // and sets hostName (gethostname); false when the name cannot be read.
    static bool getLocalHost(CmArray& addresses, String& hostName);

private:
    bool started;
    String hostName;
    CmArray* addresses;
};
