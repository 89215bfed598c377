// `PPortDescriptor`, what identifies a port across program runs (ID, type, subtype, system name,
// user name, role), with the rule that decides whether a present port may take a recorded one's
// place; and `PPortDescriptorList`, the owning list of them a project brings along.
//
// Descriptors are made by the port registry: from connected ports when a project is saved, from
// ports that give way to alias ports, from stored connections, and from a project's list. Plain
// reference-counted data, main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/mixer/ports/pport.h"

class CmArray;
class PDeviceConnection;

class PPortDescriptor : public CmObject {
public:
    CMOBJECT_CLASS(PPortDescriptor, CmObject)

    PPortDescriptor() = default;
    PPortDescriptor(const PPortDescriptor& other);
    PPortDescriptor& operator=(const PPortDescriptor&) = delete;

    // "ID" and each other key that is not empty; false, nothing written, without a valid ID.
    bool storeAttributes(FAttributes& attributes) override;
    // False without "ID"; the other keys that are present.
    bool restoreAttributes(FAttributes& attributes) override;
    CmObject* clone() const override { return new PPortDescriptor(*this); }

    void assignFromPort(PPort* port);
    // Only for a record naming a device and a port; false, nothing changed, otherwise.
    bool assignFromConnection(const PDeviceConnection& record, const char8* type, bool isSource);
    // Strict with byRole false (a name agrees); with byRole true also an audio port on another
    // device with the recorded role.
    bool matches(PPort* port, bool byRole);

    const PortID& getID() const { return id; }
    const String& getType() const { return type; }
    const String& getSubtype() const { return subtype; }
    const String& getSysName() const { return sysName; }
    const String& getUserName() const { return userName; }
    const String& getRole() const { return role; }
    void setID(const ConstString& text) { id = text; }
    void setType(const ConstString& text) { type = text; }
    void setSubtype(const ConstString& text) { subtype = text; }
    void setSysName(const ConstString& text) { sysName = text; }
    void setUserName(const ConstString& text) { userName = text; }
    void setRole(const ConstString& text) { role = text; }

private:
    PortID id;
    String type;
    String subtype;
    String sysName;
    String userName;
    String role;
};

class PPortDescriptorList : public CmObject {
public:
    FOBJECT_TYPE(PPortDescriptorList, CmObject)

    PPortDescriptorList();
    PPortDescriptorList(const PPortDescriptorList& other);
    PPortDescriptorList& operator=(const PPortDescriptorList&) = delete;
    ~PPortDescriptorList() override;

    CmObject* clone() const override { return new PPortDescriptorList(*this); }

    // Takes over the caller's reference.
    bool add(PPortDescriptor* descriptor);
    int32 count() const;
    PPortDescriptor* at(int32 index) const;
    // The first descriptor whose ID equals id (case-sensitive), else null.
    PPortDescriptor* findByID(const ConstString& id) const;

private:
    CmArray* descriptors;
};
