// `RLMtcController`: lets the user switch the MIDI Time Code reader on and off and shows whether
// timecode arrives. One per application run, made after start-up; its values go to the transport
// device, where the skin's controls bind to them: the application gives the device the
// controller's value interface (`getValueLookup`), which the device asks after its own values.
//
// The value "enableMTC" (tag 100, bool) starts as the reader's enabled flag; a user edit of it
// switches the reader (`TMtcReader::setEnabled`). Later changes of the reader's own flag are not
// pushed back into the value. "receivingTimecode" is the reader's indicator. Without a studio
// device "MTC Reader" of class `TMtcReader` the value can be switched without effect and there is
// no indicator. Main thread only.
#pragma once

#include "sequencer/model/time/transport/itransportcontrol.h"
#include "sequencer/ui/values/controllers/fcontroller.h"

#include <functional>

class TMtcReader;
class UValueContainer;

class RLMtcController : public FController {
public:
    FOBJECT_TYPE(RLMtcController, FController)

    static constexpr int32 kEnableTag = 100;
    static constexpr const char8* kEnableName = "enableMTC";

    // Looks the reader up in the studio and makes the value.
    RLMtcController();
    // Copies the values and the reader.
    RLMtcController(const RLMtcController& other);
    RLMtcController& operator=(const RLMtcController&) = delete;
    ~RLMtcController() override;

    CmObject* clone() const override { return new RLMtcController(*this); }
    // A user edit (message 1) of "enableMTC" switches the reader.
    void notify(CmObject* sender, int32 message) override;
    UValue* findValue(const char8* name) override;
    // "receivingTimecode": the reader's indicator; any other name, or without a reader: the
    // controller's values (which hold no indicator).
    FUnknown* getObject(const char8* name) override;

    UValueContainer* getValues() const { return values; }
    // The value interface: the controller's values by name ("enableMTC"). It holds no reference of
    // its own; a holder that keeps it must let go of it before the controller goes.
    ITransportValueLookup* getValueLookup() { return &valueLookup; }

    // Aligning the project start with incoming timecode when a recording starts (the live
    // application's timecode synchronisation): the reader's timecode read twice kSettleMs apart,
    // a third time when the two differ, which is then used; with the reference position of that
    // read. wait is called with the milliseconds to wait (tests pass their own).
    static constexpr int32 kSettleMs = 7;
    static void readSettledTimecode(const TMtcReader& reader, const std::function<void(int32)>& wait,
                                    double& time, double& reference);
    // The project start that timecode (read at reference, both in seconds) gives: time - reference.
    // True, with start set, when it differs from currentStart by kMinimumShift seconds or more;
    // a smaller difference leaves the project start (and the display offset) as they are.
    static constexpr double kMinimumShift = 0.2;
    static bool projectStartFor(double time, double reference, double currentStart, double& start);
    // No reference added; null without a reader.
    TMtcReader* getReader() const { return reader; }

private:
    class ValueLookup final : public ITransportValueLookup {
    public:
        explicit ValueLookup(RLMtcController& owner) : owner(owner) {}
        tresult queryInterface(const TUID& iid, void** obj) override {
            return owner.queryInterface(iid, obj);
        }
        uint32 addRef() override { return owner.addRef(); }
        uint32 release() override { return owner.release(); }
        UValue* findValue(const char8* name) override { return name ? owner.findValue(name) : nullptr; }

    private:
        RLMtcController& owner;
    };

    UValueContainer* values;
    TMtcReader* reader;
    ValueLookup valueLookup{*this};
};
