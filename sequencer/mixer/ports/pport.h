// Ports: the connection points of devices, their port IDs and the four plain kinds.
//
// A port belongs to a device node (not counted: the device holds the port, never the reverse),
// keeps the ports it is connected to, a system name, an optional user name, a visibility and an
// activity state. Connections are symmetric and hold no references: the device that owns a port
// disconnects it before it lets it go. Registered ports are known to the port registry, which is
// told of every change the user can see, and only when the registry exists.
//
// Ports are built, connected and renamed on the main thread without locks; `sendEvent` runs
// wherever the MIDI layers call it.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/mixer/ports/iport.h"

class FAttributes;
class FMessage;
class FUID;
class PDeviceNode;
class PEvent;

// Change codes of the port registry: passed to its portChanged, to its dependents and to its
// listeners.
enum PPortChange : int32 {
    kPortListChanged = 100,
    kPortUserNameChanged = 101,
    kPortVisibilityChanged = 102,
    kPortConnectionsChanged = 103,
};

// The port ID: "I" for a source (output) port or "O" for an input port, a bar, the device name, a
// bar and the port name, e.g. "I|Card|Out 1". Stored files rely on the letters. Case-sensitive.
class PortID : public String {
public:
    PortID() = default;
    explicit PortID(const ConstString& text) : String(text) {}
    explicit PortID(const char8* text) : String(text) {}

    PortID& operator=(const ConstString& text) {
        assign(text);
        return *this;
    }

    // Not empty, "I" or "O", then a bar.
    bool isValid() const;
    bool isSourceID() const;
    // The text between the first and the last bar; false (out empty) with fewer than two bars.
    bool getDevicePart(String& out) const;
    // The text after the last bar; false also when that bar ends the text.
    bool getPortPart(String& out) const;
    // Empties the ID and answers false when either name is missing or empty.
    bool build(const ConstString& deviceName, const ConstString& portName, bool isSource);
    static bool build(String& out, const ConstString& deviceName, const ConstString& portName, bool isSource);
};

// The abstract port. The four kinds below differ only in their flags.
class PPort : public CmObject {
public:
    CMOBJECT_CLASS(PPort, CmObject)

    enum Flags : int32 {
        kPortInput = 0x01,      // input port; clear for the signal sources
        kPortMulti = 0x02,      // keeps several connections
        kPortRegistered = 0x04, // in the port registry
        kPortHidden = 0x08,     // hidden (stored as "Hidden")
        kPortExclusive = 0x10,  // a connection to it, or after it, first drops all others
        kPortInactive = 0x20,   // set by setActive(false)
        kPortNoThrough = 0x40,  // releaseSource is not passed through the owning device
        kPortPrepend = 0x80,    // goes to the head of a peer's connection list
    };

    PPort();
    PPort(PDeviceNode* owner, const char8* name);
    PPort(PDeviceNode* owner, const char16* name);
    // Same owner, flags, names and number, and the same peers, who are not told.
    PPort(const PPort& other);
    PPort& operator=(const PPort&) = delete;
    ~PPort() override;

    tresult queryInterface(const TUID& iid, void** obj) override;

    // Binary form: the name, an int32 0, the connection count n, n pairs of (empty) strings.
    // Loading restores the name only, never connections.
    bool load(CmArchive& archive) override;
    bool save(CmArchive& archive) override;
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

    // Null here; subclasses answer "audio" or "midi".
    virtual const char8* getPortType();
    // Null here; subclasses answer "system", "merged", "virtual", "proxy", "extern", "side",
    // "alias".
    virtual const char8* getPortSubtype();
    virtual bool getPortID(String& out);
    // False here; ports of a system MIDI device give the id of the system port.
    virtual bool getSystemUID(FUID& out);
    // The owning node's name; true when it is not empty.
    virtual bool getDeviceName(String& out);
    // A registered port's ID changes with its name: the registry is told.
    virtual void setName(const char16* name);
    virtual const String& getName();
    // The driver's own name where a subclass knows it, else the name.
    virtual const String& getSystemName();
    virtual const String& getUserName();
    // Tells the registry when the text differs from the current user name.
    virtual void setUserName(const char16* name);
    // The user name when not empty, else the system name.
    virtual void getDisplayName(String& out);
    // False here; audio device ports give their driver channel index.
    virtual bool getIndex(int32& out);
    virtual bool open();
    virtual bool close();
    // Updates kPortInactive, then tells every connected port.
    virtual void setActive(bool active);
    virtual void connectionActiveChanged(PPort* peer);
    // Two-sided; a refusal of the other side undoes this side.
    virtual bool connect(PPort* other);
    virtual bool disconnect(PPort* other);
    virtual bool disconnectAll();
    virtual int32 countConnections();
    virtual PPort* getConnection(int32 index);
    virtual void releaseSourceAtConnections(FObject* source);
    virtual void releaseSource(FObject* source);
    virtual void sendToConnections(FMessage* message);
    // Delivers in connection order and stops at the first answer 2; the last answer, 0 without
    // connections.
    virtual int32 sendEvent(PEvent* event);
    // 0 not taken, 1 taken, 2 taken and stop.
    virtual int32 receiveEvent(PEvent* event);
    // "UserName" when set and not the name, "Hidden" = 1 when hidden.
    virtual bool storeSettings(FAttributes& attributes);
    virtual bool restoreSettings(const FAttributes& attributes);
    // One-sided; see the connection rules in pport.cpp.
    virtual bool addConnection(PPort* other);
    virtual bool removeConnection(PPort* other);

    // Gives the port the next process-wide number (from 1) when it has none.
    void assignNumber();
    int32 getNumber() const { return number; }
    // Moves other's connections to this port in their order.
    void takeOverConnections(PPort* other);
    bool isConnectedTo(PPort* other) const;
    // Empties the connection list without telling anybody: for a fresh copy, whose peers do not
    // list it and so must not be listed by it.
    void forgetConnections() { connections.removeAll(); }
    // Back to no number, for a fresh copy: registration then gives it one of its own.
    void forgetNumber() { number = -1; }
    PPort* firstRegisteredConnection() const;
    bool isFirstConnectionExclusive() const;
    // "[ name ] " for each of the first three connections, then "(+n)..." for the rest; false
    // without connections.
    bool getConnectionSummary(String& out);

    int32 getFlags() const { return flags; }
    bool hasFlag(int32 flag) const { return (flags & flag) != 0; }
    // Changes the bits only; nobody is told.
    void setFlag(int32 flag, bool on) { flags = on ? (flags | flag) : (flags & ~flag); }
    bool isInput() const { return hasFlag(kPortInput); }
    bool isSource() const { return !hasFlag(kPortInput); }
    bool isActive() const { return !hasFlag(kPortInactive); }
    bool isVisible() const { return !hasFlag(kPortHidden); }
    // Does nothing when the visibility already matches; else tells the registry.
    void setVisible(bool visible);
    bool isType(const char8* name);
    bool isSubtype(const char8* name);

    PDeviceNode* getOwner() const { return owner; }
    void setOwner(PDeviceNode* node) { owner = node; }

    // The port's `IPort` part; no reference added.
    IPort* getIPort() { return &portInterface; }
    // The port behind an interface pointer of this module, or null; no reference added.
    static PPort* fromUnknown(FUnknown* unknown);

protected:
    // Tells the registry, when it exists.
    void tellRegistry(int32 code);
    // Sets the user name without telling anybody (for ports that are being made).
    void assignUserName(const ConstString& text) { userName = text; }

private:
    class PortInterface : public IPort {
    public:
        explicit PortInterface(PPort* port) : port(port) {}
        tresult queryInterface(const TUID& iid, void** obj) override {
            return port->queryInterface(iid, obj);
        }
        uint32 addRef() override { return port->addRef(); }
        uint32 release() override { return port->release(); }
        bool getID(IStringResult* receiver) override;
        bool isType(const char8* name) override { return port->isType(name); }
        bool isSubtype(const char8* name) override { return port->isSubtype(name); }
        bool isSource() override { return port->isSource(); }
        const char16* getName() override;
        const char8* getDeviceName() override;
        const char16* getDisplayName() override;
        bool setUserName(const char16* name) override;
        bool isVisible() override { return port->isVisible(); }
        void setVisible(bool visible) override { port->setVisible(visible); }
        bool isConnected() override { return port->countConnections() > 0; }

    private:
        PPort* port;
        // Keep the wide texts handed out alive until the next call.
        String nameText;
        String deviceText;
        String displayText;
    };

    PDeviceNode* owner = nullptr;
    // The connected ports in connection order; not retained.
    CmLinkedList connections;
    int32 flags = 0;
    String name;
    String userName;
    int32 number = -1;
    // Set while releaseSource passes a release through the owning device: connections that loop
    // back to this port end there instead of recursing without end.
    bool passingRelease = false;
    PortInterface portInterface{this};
};

// A single-connection input port.
class PInput : public PPort {
public:
    CMOBJECT_CLASS(PInput, PPort)

    PInput();
    PInput(PDeviceNode* owner, const char8* name);
    PInput(PDeviceNode* owner, const char16* name);
    PInput(const PInput& other) = default;

    CmObject* clone() const override { return new PInput(*this); }
};

// A single-connection output (source) port.
class POutput : public PPort {
public:
    CMOBJECT_CLASS(POutput, PPort)

    POutput() = default;
    POutput(PDeviceNode* owner, const char8* name) : PPort(owner, name) {}
    POutput(PDeviceNode* owner, const char16* name) : PPort(owner, name) {}
    POutput(const POutput& other) = default;

    CmObject* clone() const override { return new POutput(*this); }
};

// An input port that keeps several connections.
class PMultiInput : public PInput {
public:
    CMOBJECT_CLASS(PMultiInput, PInput)

    PMultiInput();
    PMultiInput(PDeviceNode* owner, const char8* name);
    PMultiInput(PDeviceNode* owner, const char16* name);
    PMultiInput(const PMultiInput& other) = default;

    CmObject* clone() const override { return new PMultiInput(*this); }
};

// An output port that keeps several connections.
class PMultiOutput : public POutput {
public:
    CMOBJECT_CLASS(PMultiOutput, POutput)

    PMultiOutput();
    PMultiOutput(PDeviceNode* owner, const char8* name);
    PMultiOutput(PDeviceNode* owner, const char16* name);
    PMultiOutput(const PMultiOutput& other) = default;

    CmObject* clone() const override { return new PMultiOutput(*this); }
};
