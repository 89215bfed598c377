// `PDefaultOutputController`: the values of the mixer's main output channel (output channel 0)
// under stable names. A control bound to one of its values keeps working when the first output
// channel is replaced: every value it hands out is a proxy kept in its own container, and the
// proxies are pointed at the new first output channel when the mixer announces an added output
// bus (108) or a new default output (9999).
//
// Every other lookup (conditions, child objects, the custom views of a template) is answered by
// output channel 0, or null (a view handed in: unchanged) without one. One process-wide instance,
// made on first request and released by the mixer device. Main thread only.
#pragma once

#include "sequencer/ui/values/controllers/fcontroller.h"

class PLUXChannel;
class UValueContainer;

class PDefaultOutputController : public FController {
public:
    CMOBJECT_CLASS(PDefaultOutputController, FController)

    // The mixer's messages the proxies follow.
    static constexpr int32 kOutputBusAdded = 108;
    static constexpr int32 kDefaultOutputChanged = 9999;

    PDefaultOutputController();
    PDefaultOutputController(const PDefaultOutputController&) = delete;
    PDefaultOutputController& operator=(const PDefaultOutputController&) = delete;
    ~PDefaultOutputController() override;

    // The process-wide instance, made on first call; null without a mixer device.
    static PDefaultOutputController* instance();
    // Releases the instance (the mixer device's destructor).
    static void releaseInstance();

    CmObject* clone() const override { return nullptr; }
    // The proxy of that name, made on the first request while output channel 0 has such a value;
    // null otherwise.
    UValue* findValue(const char8* name) override;
    bool checkCondition(const char8* name) override;
    FUnknown* getObject(const char8* name) override;
    UView* createView(const char8* name, UIViewElement* element) override;
    UView* onViewCreated(UView* view, UIViewElement* element) override;
    void onViewBuilt(UView* view, UIViewElement* element) override;
    // Only the mixer's messages: 2 and 3 end the watch, 108 and 9999 relink every proxy.
    void notify(CmObject* sender, int32 message) override;

    int32 countProxies() const;

private:
    static PLUXChannel* firstOutputChannel();
    void relink();
    void stopWatching();

    UValueContainer* values;
    bool watching = false;
};
