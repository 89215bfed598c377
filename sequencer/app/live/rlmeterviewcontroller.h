// `RLMeterViewController`: the paging controls of a meter bridge. Values: 0 "previousPage", 1
// "nextPage" (buttons), 2 "selectedPage" (the label of the shown channel range), 3
// "resetMeters" (button), 4 "metersPerPage" (a choice of 32, 64, 96, 128 or 160 meters per page,
// in 2, 2, 2, 4 and 4 rows). The choice is kept in the settings group "MeterController" under
// "Meters Per Page" (default index 1).
//
// The main controller makes one per bridge (children "meterView" and "bigMeterView") and hands
// it the bridge once the bridge exists; without a bridge the paging does nothing. The bridge
// reads `page`, `pageMeters` and `pageRows` and asks the controller to update its buttons and
// label after each rebuild. Main thread only.
#pragma once

#include "sequencer/ui/values/controllers/fcontroller.h"

class MeterBridgeView;
class UValue;
class UValueContainer;

class RLMeterViewController : public FController {
public:
    FOBJECT_TYPE(RLMeterViewController, FController)

    enum Tag : int32 {
        kTagPreviousPage = 0,
        kTagNextPage = 1,
        kTagSelectedPage = 2,
        kTagResetMeters = 3,
        kTagMetersPerPage = 4
    };

    static constexpr const char8* kSettingsGroup = "MeterController";
    static constexpr const char8* kMetersPerPageKey = "Meters Per Page";
    static constexpr int32 kDefaultChoice = 1;

    // One row of the meters-per-page table.
    struct PageChoice {
        const char16* label;
        int32 meters;
        int32 rows;
    };
    static constexpr int32 kChoiceCount = 5;
    static const PageChoice kChoices[kChoiceCount];

    // view may be null (set it later). Loads the stored choice.
    explicit RLMeterViewController(MeterBridgeView* view = nullptr);
    // Copies the values, the view pointer, the page and the table row.
    RLMeterViewController(const RLMeterViewController& other);
    RLMeterViewController& operator=(const RLMeterViewController&) = delete;
    // Stores the choice into the settings; forgets the view.
    ~RLMeterViewController() override;

    CmObject* clone() const override { return new RLMeterViewController(*this); }

    UValue* findValue(const char8* name) override;
    // The user's presses of the buttons and changes of the choice (message 1).
    void notify(CmObject* sender, int32 message) override;

    // Not reference-counted: the bridge lives as long as the skin element that made both.
    void setView(MeterBridgeView* bridge) { view = bridge; }
    MeterBridgeView* getView() const { return view; }

    // The next page, the first after the last; the bridge rebuilds.
    void nextPageWrapping();
    // With a view, resets the meters of every mixer channel.
    void resetMeters();
    // "previousPage" enabled off the first page, "nextPage" before the last, both only with
    // channels.
    void updatePageButtons(bool haveChannels);
    // "Channel: first+1 - end", with " (count)" when end is not the last channel.
    void updatePageLabel(uint32 first, uint32 end, uint32 channelCount);

    int32 getPage() const { return page; }
    // The bridge's page after it moved to show a channel.
    void setPage(int32 value) { page = value < 0 ? 0 : value; }
    int32 getPageMeters() const { return pageMeters; }
    int32 getPageRows() const { return pageRows; }
    // The chosen row of the table (0..4).
    int32 getChoice() const;
    UValueContainer* getValues() const { return values; }

private:
    void makeValues();
    void takeChoice(int32 index);
    uint32 bridgePageCount() const;
    void rebuildView(bool removeSubViews);

    UValueContainer* values = nullptr;
    MeterBridgeView* view = nullptr;
    int32 page = 0;
    int32 pageMeters = 64;
    int32 pageRows = 2;
};
