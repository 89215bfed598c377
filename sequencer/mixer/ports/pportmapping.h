// The two kinds of port mapping.
//
// `PPortIDMapping` is a replacement the user asked to remember: a stored connection naming the
// port ID SourceID goes to the port with the ID DestID. The registry owns them in the order they
// were added and keeps them in the "Port Setup" file.
//
// `PPortMapping` is one row of the missing-ports choice: an alias port (retained for the row's
// life), the port chosen for it (not retained; null = unmapped) and whether the choice is to be
// remembered as an ID mapping. Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/mixer/ports/pport.h"

class PAliasPort;

class PPortIDMapping : public CmObject {
public:
    FOBJECT_TYPE(PPortIDMapping, CmObject)

    PPortIDMapping() = default;
    PPortIDMapping(const ConstString& source, const ConstString& dest);
    PPortIDMapping(const PPortIDMapping& other);
    PPortIDMapping& operator=(const PPortIDMapping&) = delete;

    // "SourceID" and "DestID" as strings; restoring fails (nothing changed) unless both are there.
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;
    CmObject* clone() const override { return new PPortIDMapping(*this); }

    PortID sourceID;
    PortID destID;
};

class PPortMapping : public CmObject {
public:
    FOBJECT_TYPE(PPortMapping, CmObject)

    explicit PPortMapping(PAliasPort* aliasPort);
    PPortMapping(const PPortMapping& other);
    PPortMapping& operator=(const PPortMapping&) = delete;
    ~PPortMapping() override;

    CmObject* clone() const override { return new PPortMapping(*this); }

    PAliasPort* getAliasPort() const { return aliasPort; }
    PPort* getChosenPort() const { return chosenPort; }
    void setChosenPort(PPort* port) { chosenPort = port; }
    bool isMapAlways() const { return mapAlways; }
    void setMapAlways(bool state) { mapAlways = state; }

private:
    PAliasPort* aliasPort;
    PPort* chosenPort = nullptr;
    bool mapAlways = false;
};
