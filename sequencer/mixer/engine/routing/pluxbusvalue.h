// `PLUXBusValue`: the routing value through which a channel's input bus, a channel's output bus
// or a send's destination is chosen. Its integer is the id of the chosen bus of the mixer's bus
// collection (0: no bus; 10000: disabled, a choice that was refused because it would have fed the
// channel's signal back into itself). The menu works in tag mode, so any id can be stored; an id
// that no bus has selects nothing and reads "No Bus".
//
// The value knows the channel it belongs to and what it routes (its routing kind). From that it
// decides which busses it offers (the menu operations), which bus it takes by default, whether a
// choice would close a feedback loop, and how it shows its choice as text:
//
//   10001          the input of an audio-track channel        default: the mixer's default input
//   10003          the destination of a send (sendIndex)      default: the FX bus at the send's
//                                                             index, with automatic send connection
//   10004 .. 10007 the output of audio, instrument and group  default: the mixer's default output
//   10008          the output of an FX channel                default: the mixer's default output
//   10000, 14, 17  nothing (input, output and export channels, group and FX inputs): no choices
//
// Narrower views for skins (one category of the choices, or all choices as a flat index) are
// made by `getSubValue` (`PLUXBusFilteredValue`, `PLUXBusProxyValue`).
//
// Main thread only, as every value.
#pragma once

#include "sequencer/ui/values/menus/umenuvalue.h"

#include <vector>

class PLUXBusCollection;
class PLUXBusFilteredValue;
class PLUXChannel;
class PluxOpBus;
class UMenu;
class UMenuItem;

class PLUXBusValue : public UMenuValue {
public:
    CMOBJECT_CLASS(PLUXBusValue, UMenuValue)

    // The stored selections that are not a bus id.
    static constexpr int32 kNoBus = 0;
    static constexpr int32 kDisabled = 10000;

    // Routing kinds.
    enum RoutingKind : int32 {
        kKindUnset = -1,
        kKindGroupInput = 14,
        kKindFxInput = 17,
        kKindNothing = 10000,
        kKindAudioInput = 10001,
        kKindSend = 10003,
        kKindAudioOutput = 10004,
        kKindInstrumentOutput = 10005,
        kKindGroupOutput = 10007,
        kKindFxOutput = 10008,
    };

    // Bus types the value cares about.
    enum BusType : int32 {
        kBusInputRecorder = 12,
        kBusGroup = 14,
        kBusFx = 17,
        kBusOutput = 18,
        kBusSideChain = 19,
        kBusChannelRecorder = 20,
    };

    // The category values of getSubValue.
    enum Category : int32 {
        kCategoryInputMix = 0,
        kCategoryInputGroup = 1,
        kCategoryInputFx = 2,
        kCategoryInputOutput = 3,
        kCategoryOutputMix = 4,
        kCategoryOutputGroup = 5,
        kCategoryOutputFx = 6,
        kCategoryOutputSideChain = 7,
    };

    // Kind -1, no channel, selection 0; the bus collection is the mixer device's, when there is
    // one.
    PLUXBusValue();
    // Selection, kind, channel, send index and bus collection; no category values.
    PLUXBusValue(const PLUXBusValue& other);
    PLUXBusValue& operator=(const PLUXBusValue&) = delete;
    // Releases the category values (each stops observing this value first).
    ~PLUXBusValue() override;

    CmObject* clone() const override { return new PLUXBusValue(*this); }

    // A 32-bit integer in the archive; no change message. Load fails only on a short read,
    // which leaves the selection as it was.
    bool load(CmArchive& archive) override;
    bool save(CmArchive& archive) override;
    // The integer attribute "Value"; restore reports whether it existed (no change message).
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

    // Stores the id as it is (no range check), except that a bus that would close a feedback loop
    // is refused: the selection becomes 10000 and an edit is reported; during a linked edit of
    // several channels the refused choice is ignored instead. No message without a change.
    void setValue(int32 id) override;
    // Reports an edit to the controller, except the one that carries a refused choice: setValue
    // reported that already, so a user's edit of a looping bus reports one edit, not two.
    void valueEdited() override;
    // The text provider's text, else the bus name (" - " and the parent bus's name for a child
    // bus), else the translated "No Bus".
    void toString(String& out) override;
    // Refills the menu with every choice (grouped) and follows its tags.
    void beforePopup() override;
    // The plug's reset goes to resetToDefault.
    bool plugResetToDefault() override;
    // setValue(0).
    virtual void clearBus();

    // Stores the kind and the owning channel (not held), then resetToDefault.
    void setKind(int32 routingKind, PLUXChannel* owner);
    using UMenuValue::setKind;
    // The default choice of the kind (see the table above), through setValue.
    void resetToDefault();
    // A selection written by an older program version as a position with a class code in the
    // high 8 bits; falls back to resetToDefault when no bus matches.
    void setFromLegacyCode(int32 code);

    // The bus with the selected id (busses and their direct children); null for 0, without a
    // mixer device, or when no bus has the id.
    PluxOpBus* getSelectedBus() const;
    // The bus a routing value selects; null for null or a value of any other class.
    static PluxOpBus* selectedBusOf(UValue* value);
    // The bus (or direct child bus) with the id in the collection; null for 0 or none.
    PluxOpBus* findBus(int32 id) const;
    // The translated "No Bus".
    static const char16* getNoBusText();
    // Whether choosing bus would feed the channel's signal back into itself. False for null.
    bool wouldCreateLoop(PluxOpBus* bus) const;
    // The category value (kept, same object on every request) or a new flat value (the caller's)
    // for a skin name; null for any other name.
    UValue* getSubValue(const char8* name);

    int32 getRoutingKind() const { return routingKind; }
    PLUXChannel* getChannel() const { return channel; }
    // A copy of a channel points its values at itself; the kind and selection stay.
    void setChannel(PLUXChannel* owner) { channel = owner; }
    int32 getSendIndex() const { return sendIndex; }
    void setSendIndex(int32 index) { sendIndex = index; }
    // The mixer device's bus collection when that device still exists; null otherwise.
    PLUXBusCollection* getBusCollection() const;
    // The channel count the value's channel takes its input with: the input pin 0 of an audio
    // channel's track operator; 0 for any other channel or without one.
    int32 getChannelWidth() const;
    // The kinds 10004 to 10007, which are treated alike.
    static bool isChannelOutputKind(int32 routingKind) {
        return routingKind >= kKindAudioOutput && routingKind <= kKindGroupOutput;
    }

    // The program-wide flag behind the preference "autoConnectedSend" (on by default).
    static bool isAutoConnectedSend();
    static void setAutoConnectedSend(bool on);
    // The one-time procedure: registers the preference when the preference manager exists.
    static bool registerPreference();
    // The preference's key in the mixer's settings section.
    static constexpr const char8* kAutoConnectedSendKey = "autoConnectedSend";

    //--------------------------------------------------------------------------------------------
    // Routing menus: the menu operations (defined in pluxbusvaluemenu.cpp)

    // Fills menu with the choices of the value's kind; filter is a bus type (14, 17, 18, 19) or
    // -1 for all; grouped puts categories into submenus and splits long lists. True.
    bool fillMenu(UMenu* menu, int32 filter, bool grouped);
    // The input-channel recorder busses usable by a channel of that width; the entries placed.
    int32 addInputEntries(UMenu* menu, int32 channelCount, bool grouped);
    // The bus-recorder busses that take the signal of channels of one type; the entries placed.
    int32 addChannelOutputEntries(UMenu* menu, int32 channelType, int32 channelCount, const char16* title,
                                  bool grouped);
    // The entries of one category of busses (a kind mask over bus types, 1 << type), in the
    // category's submenu or straight into menu; for an audio-track input the whole input menu
    // instead. The channel's own input bus is never listed. The items placed.
    int32 addBusEntries(UMenu* menu, uint32 kindMask, bool grouped);
    // The whole input menu of an audio-track channel ("No Bus", the inputs, then the group, FX and
    // output channels' recorder busses); the items placed, 0 for any other channel.
    int32 fillInputMenu(UMenu* menu, bool grouped);
    // Moves a built list (entries and submenus, one reference each, taken over) into menu:
    // grouped, the first 32 items go straight in and the rest in submenus of up to 32 titled
    // "From %d to %d" (or "<title> from %d to %d"); not grouped, all of them without a trailing
    // separator. The list is left empty. The number of list items (0 for an empty list or
    // without a menu, which releases the items).
    static int32 distributeEntries(UMenu* menu, std::vector<UMenuItem*>& list, const char16* title,
                                   bool grouped);
    // Adds a category submenu (taking over the caller's reference): a submenu holding one entry
    // puts that entry into menu instead, retitled "<category> - <entry>"; an empty one is
    // released. The items added to menu (0 or 1).
    static int32 attachCategory(UMenu* menu, UMenu* category);
    // The skin bitmap that marks an entry that would close a feedback loop.
    static constexpr const char8* kLoopIconName = "bmConnectionLoopIcon";
    // A bus is routable while bit 0 of its bus flag is set; the bus collection sets it on the
    // busses it registers for routing.
    static bool isRoutable(const PluxOpBus* bus);

    // End of the routing menus
    //--------------------------------------------------------------------------------------------

private:
    // The bus the kind takes by default, or null.
    PluxOpBus* defaultBus() const;
    // The category value of category, made on the first request.
    PLUXBusFilteredValue* categoryValue(int32 category);

    PLUXChannel* channel = nullptr;
    PLUXBusCollection* busCollection = nullptr;
    std::vector<PLUXBusFilteredValue*> subValues;
    int32 routingKind = kKindUnset;
    int32 sendIndex = 0;
    // setValue reported a refused choice as an edit; the next report is that edit's own.
    bool refusalReported = false;
};
