// The host context: the one object every module factory and every service is given. It answers
// an interface query by asking its providers in the order they were added: the host-services
// object (always first), then the application object, then plug-in hosting objects that add and
// remove themselves. It answers no id itself.
//
// `FHostServices` is the static provider that answers the host interfaces of ihostservices.h
// (application texts, the frame window, translation, commands, opening documents, start-up
// messages, the application extension and the service provider).
//
// Both objects live from static initialisation to process end; their reference counts are inert.
// Providers are not reference-counted: they remove themselves before they go away. The provider
// list is locked, so module threads may query the context.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/threads/flock.h"

#include <vector>

class FHostContext : public FUnknown {
public:
    static FHostContext& instance();

    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }

    void addProvider(FUnknown* provider);
    void removeProvider(FUnknown* provider);
    int32 countProviders();

private:
    FHostContext() = default;
    ~FHostContext() = default;

    FLock lock{"FHostContext"};
    std::vector<FUnknown*> providers;
};

class FHostServices {
public:
    // The provider object; not reference-counted.
    static FUnknown* instance();
    // Fills the texts again on their next request (after the application changed them).
    static void resetTexts();
};
