// Auto-completion of text fields: while the user types into a field whose value's controller
// offers `IAutoCompleteSource`, a list window below the field (above it in the lower third of the
// screen) shows the candidates that match the typed text, the matched characters set off in
// colour. Up, Down, Home, End and the page keys move through the list and put the selected
// candidate's text into the field; Return takes it (the source is told), Escape or the end of
// the editing ends the completion. A field whose value's controller offers no source never
// completes: its keys pass through unchanged.
//
// One `UAutoCompleteController` at a time runs the completion; the text field (`UTextEdit`) hands
// it its key strokes (`handleKey`), the messages it does not handle itself (`handleListMessage`)
// and the end of its editing (`endCompletion`). The candidates are updated from a posted message
// ("SearchString Changed"), after the field has applied the key.
//
// Main thread only.
#pragma once

#include "sequencer/ui/values/controllers/fcontroller.h"

class FMessage;
class IObjectDescriptionList;
class IStringMatchList;
class UAutoCompleteListDef;
class UKeyCode;
class UMatrixView;
class UPopupWindow;
class UTextEdit;

// Offered by a value's controller whose fields complete.
class IAutoCompleteSource : public FUnknown {
public:
    static constexpr TUID iid = makeTUID(0xEE8DB328, 0xEBD94E61, 0xA66A930F, 0xD9A38678);

    // Adds every candidate to the list.
    virtual void collectCandidates(IObjectDescriptionList* list) = 0;
    // The user took the candidate whose object this is.
    virtual void candidateChosen(FUnknown* object) = 0;

protected:
    ~IAutoCompleteSource() = default;
};

class UAutoCompleteController : public FController {
public:
    CMOBJECT_CLASS(UAutoCompleteController, FController)

    static constexpr const char8* kSearchStringChanged = "SearchString Changed";
    // The list's rows, its first columns' widths before they are fitted, the room the fitted
    // widths leave beside the texts, and the margin the list keeps from the screen's edges.
    static constexpr int32 kRowHeight = 20;
    static constexpr int32 kColumnWidth = 250;
    static constexpr int32 kColumnRoom = 60;
    static constexpr int32 kScreenMargin = 30;
    static constexpr uint32 kMatrixFlags = 0x10710002;

    UAutoCompleteController();
    // field is not counted; candidates and source are: the controller takes over the caller's
    // reference on candidates and adds one of its own on source.
    UAutoCompleteController(UTextEdit* field, IObjectDescriptionList* candidates,
                            IAutoCompleteSource* source);
    // Copies the fields with references of its own; no list window.
    UAutoCompleteController(const UAutoCompleteController& other);
    UAutoCompleteController& operator=(const UAutoCompleteController&) = delete;
    ~UAutoCompleteController() override;

    CmObject* clone() const override { return new UAutoCompleteController(*this); }

    // The field's key stroke; true when the completion consumed it.
    static bool handleKey(UTextEdit* field, const UKeyCode& key);
    // Ends the running completion, if any.
    static void endCompletion(UTextEdit* field);
    // Passes a message to the list's matrix view; true when it handled it.
    static bool handleListMessage(FMessage& message);
    // The completion running now, or null.
    static UAutoCompleteController* getCurrent();

    // Filters the candidates by the field's text and opens, moves or closes the list.
    void updateCandidates();
    // Puts the candidate's text (index among the current candidates) into the field, tells the
    // source and clears the keyboard focus.
    void applyCandidate(int32 index);

    UTextEdit* getTextField() const { return field; }
    UPopupWindow* getListWindow() const { return listWindow; }
    // The list window's matrix view, or null.
    UMatrixView* getListView() const;
    // The candidates matching the text now, or null.
    IStringMatchList* getCurrentCandidates() const { return current; }
    // The widths the columns get for the current candidates (in the list's font).
    void getColumnWidths(int32& first, int32& second) const;

    int32 handleMessage(FMessage* message) override;

private:
    bool onKey(const UKeyCode& key);
    void createPopup();
    void positionPopup();
    void closePopup();
    void fitColumns();

    UTextEdit* field = nullptr;
    IObjectDescriptionList* all = nullptr;
    IStringMatchList* current = nullptr;
    IAutoCompleteSource* source = nullptr;
    UPopupWindow* listWindow = nullptr;
    UAutoCompleteListDef* definition = nullptr;
};
