// `FMessenger`, the process-wide post office, and `FPostedMessage`, one of its queue entries.
//
// Messages are posted from any thread and delivered on the main thread by `dispatchMessages`,
// which the UI idle step runs through the dispatch seam of messagedispatch.h: in posting order,
// after the number of dispatch cycles the poster asked to skip. A queue entry holds a reference
// on its message and one on its receiver, so neither can go away while the entry waits; a
// receiver still cancels its messages when it closes, and after `cancelMessages` returns it is
// never called for them. The messenger also keeps named receivers and numbered groups.
//
// One static instance lives from start-up to exit (`FMessenger::instance`); further instances
// may be made (tests) and are never reached through the seam. Every operation may be called
// from any thread. Receivers are called with the ready lock held, never the posted lock; the
// entries a cycle delivered are released after it gave the ready lock back. What a delivery
// releases itself (the entries of a cycle it runs, a modal loop's, or of a cancel it makes) waits
// for the end of the outermost cycle of its thread, when no ready lock is held any more.
#pragma once

#include "sequencer/base/threads/flock.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"

#include <atomic>
#include <map>
#include <string>
#include <vector>

class FMessage;
class IMessageData;

class FPostedMessage : public CmObject {
public:
    FOBJECT_TYPE(FPostedMessage, CmObject)

    // Takes over the caller's reference to message and adds one to receiver.
    FPostedMessage(FMessage* message, FUnknown* receiver, int32 delay);
    FPostedMessage(const FPostedMessage&) = delete;
    FPostedMessage& operator=(const FPostedMessage&) = delete;
    ~FPostedMessage() override;

    // A new entry for the same message (one more reference), receiver and delay.
    CmObject* clone() const override;

    // Hands the message to the receiver's `IMessageReceiver::notify` or, failing that, to its
    // `CmObject::handleMessage`; -1 when the receiver is neither.
    int32 deliver();

    FMessage* getMessage() const { return message; }
    FUnknown* getReceiver() const { return receiver; }

    int32 delay;

private:
    FMessage* message;
    FUnknown* receiver;
};

// Reaches the other program instances on the network. It retains the message for every send it
// starts and releases it when that send is done, so the caller may drop its reference at once.
class IPeerMessageForwarder {
public:
    virtual ~IPeerMessageForwarder() = default;
    virtual void forwardMessage(const char8* receiverName, FMessage* message) = 0;
};

// The messenger's interface part for components.
class IMessengerService : public FUnknown {
public:
    // {C3BB1A7E-4A00-42AB-9514-3F8E6042499D}
    static constexpr TUID iid = makeTUID(0xC3BB1A7E, 0x4A0042AB, 0x95143F8E, 0x6042499D);

    // Queues an `FMessage` for receiver; the caller's reference passes on. Anything else is
    // refused and stays with the caller.
    virtual void post(FUnknown* receiver, IMessageData* message) = 0;
    virtual void cancel(FUnknown* receiver, IMessageData* filter) = 0;
    virtual bool isPending(FUnknown* receiver) = 0;

protected:
    ~IMessengerService() = default;
};

class FMessenger : public CmObject {
public:
    FOBJECT_TYPE(FMessenger, CmObject)

    FMessenger();
    FMessenger(const FMessenger&) = delete;
    FMessenger& operator=(const FMessenger&) = delete;
    // Releases every undelivered entry.
    ~FMessenger() override;

    // The process-wide messenger; null once the application cleared it at shut-down.
    static FMessenger* instance();
    // Called by the application at shut-down: afterwards `instance` answers null and the idle
    // step delivers nothing. What is still queued is released here, while its receivers are
    // still whole: no main loop delivers it any more, and a receiver that goes later can no
    // longer cancel it.
    static void clearInstance();
    // Makes the process-wide messenger reachable again after clearInstance (an application made
    // after an earlier one ended); nothing while it is reachable, or once static data goes.
    static void publish();
    // Puts the process-wide messenger's dispatch into the idle step's seam; done at start-up,
    // and again by whoever replaced the seam for a while.
    static void connectToIdle();

    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }
    tresult queryInterface(const TUID& iid, void** obj) override;

    // The caller's reference passes to the messenger. With unique, a message for the same
    // receiver with the same id still waiting in the posted queue makes this one be released.
    // delay counts dispatch cycles to skip.
    void postMessage(FUnknown* receiver, FMessage* message, bool unique = false, int32 delay = 0);
    // Every queued message of exactly this receiver, with filter's id when a filter is given.
    void cancelMessages(FUnknown* receiver, FMessage* filter = nullptr);
    // With neither argument: whether the posted queue holds anything. Otherwise whether either
    // queue holds an entry for receiver (any when null) with id (any when null).
    bool isMessagePending(FUnknown* receiver, const char8* id = nullptr);
    // One dispatch cycle; main thread.
    void dispatchMessages();
    // Answers the previous value.
    bool setSuspended(bool state);
    bool isSuspended() const { return suspended.load(); }

    bool registerReceiver(const char8* name, CmObject* receiver);
    // Also cancels every queued message of that receiver.
    bool unregisterReceiver(const char8* name);
    // The receiver's `handleMessage` result, 0 when the name is not registered; the caller
    // keeps its message.
    int32 sendToNamed(const char8* name, FMessage* message, bool alsoToPeers = false);
    // Consumes the message.
    void postToNamed(const char8* name, FMessage* message, bool alsoToPeers = false);

    // Groups are numbered from 1.
    int32 createGroup();
    bool deleteGroup(int32 group);
    bool addToGroup(int32 group, CmObject* receiver);
    bool removeFromGroup(int32 group, CmObject* receiver);
    // False before any group exists; the caller keeps its message.
    bool sendToGroup(int32 group, FMessage* message);
    // A clone for every member; consumes the message in every case.
    void postToGroup(int32 group, FMessage* message);

    // The network messenger installs itself here; null (the default) keeps messages local.
    // Returns once no other thread still forwards through the forwarder it replaced.
    static void setPeerForwarder(IPeerMessageForwarder* forwarder);

    // Entries waiting in the posted queue; for diagnostics.
    int32 countPosted();

private:
    class MessengerService : public IMessengerService {
    public:
        explicit MessengerService(FMessenger* owner) : owner(owner) {}
        tresult queryInterface(const TUID& iid, void** obj) override {
            return owner->queryInterface(iid, obj);
        }
        uint32 addRef() override { return 1; }
        uint32 release() override { return 1; }
        void post(FUnknown* receiver, IMessageData* message) override;
        void cancel(FUnknown* receiver, IMessageData* filter) override;
        bool isPending(FUnknown* receiver) override;

        FMessenger* owner;
    };
    friend class MessengerService;

    // Entries are released after the locks are given back: their messages and receivers may
    // call the messenger from their destructors. Inside a dispatch cycle of this thread they go
    // to that cycle's list instead and are released at its end.
    static void releaseEntries(std::vector<CmObject*>& entries);
    // Releases every queued entry, after the locks are given back.
    void dropQueued();
    static void forwardToPeers(const char8* name, FMessage* message);
    bool removeMatching(CmQueue& queue, FUnknown* receiver, FMessage* filter, std::vector<CmObject*>& out);

    MessengerService service;
    FLock postedLock{"FLock"};
    CmQueue posted;
    // Kept beside the queue so that the idle step can look without taking the lock.
    std::atomic<int32> postedCount{0};
    FLock readyLock{"FLock"};
    CmQueue ready;
    FLock receiversLock{"FLock"};
    std::atomic<bool> suspended{false};
    std::map<std::string, CmObject*> receivers;
    std::vector<std::vector<CmObject*>>* groups = nullptr;
};
