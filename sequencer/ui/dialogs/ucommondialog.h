// `UCommonDialog`: the small modal prompt behind `askInt`, `askFloat`, `askText`, `askPassword`
// and `askLogin` (unnumericinput.h): a title, an optional prompt, an input and OK/Cancel. A skin
// template "CommonDialog" may give it its look; it binds to the dialog's values "title", "type"
// (what to show: 2 a text input, 4 a password input, 0 a content the prompt builds itself),
// "prompt" and "userinput" (a proxy the prompt links to the value being edited), and its
// elements "title" and "userinput" become the title view and the input view. Without the
// template the prompts lay it out themselves (`addFrame`).
//
// The dialog is its own controller: its values answer the template's bindings, and messages of
// its views reach its message handler. It is confirmed only by OK (tag 1); Cancel, Escape and
// the close button leave it unconfirmed. When it is attached, a title view that needs more room
// widens the dialog by the difference, half on each side.
//
// Main thread only; each prompt builds, runs and destroys its dialog within the call.
#pragma once

#include "sequencer/ui/dialogs/umodaldialog.h"

class UFrame;
class UValueContainer;

class UCommonDialog : public UModalDialog {
public:
    CMOBJECT_CLASS(UCommonDialog, UModalDialog)

    // The skin template and the names of its elements the dialog remembers.
    static constexpr const char8* kTemplateName = "CommonDialog";
    static constexpr const char8* kTitleViewName = "title";
    static constexpr const char8* kUserInputViewName = "userinput";
    // The dialog's values, by tag and name.
    enum ValueTag : int32 { kTitleTag = 2000, kTypeTag = 2001, kPromptTag = 2002, kUserInputTag = 2003 };
    static constexpr const char8* kTitleValue = "title";
    static constexpr const char8* kTypeValue = "type";
    static constexpr const char8* kPromptValue = "prompt";
    static constexpr const char8* kUserInputValue = "userinput";
    // What the template shows.
    enum Type : int32 { kOwnContent = 0, kTextInput = 2, kPasswordInput = 4 };
    // The bits a common dialog's style gets: without the template 0x800820F0 (the dialog style
    // and its buttons, remembering its place, and the mark of a common dialog); the template's
    // own style gets the mark alone.
    static constexpr uint32 kBuiltInStyle = 0x800820F0u;
    static constexpr uint32 kTemplateStyleBit = 0x80000000u;

    UCommonDialog(const URect& rect, const char16* title, uint32 style, int32 type, const char16* prompt);
    // An empty prompt with its own content (the class's creator).
    UCommonDialog() : UCommonDialog(URect(), nullptr, 0, kOwnContent, nullptr) {}
    ~UCommonDialog() override;
    UCommonDialog(const UCommonDialog&) = delete;
    UCommonDialog& operator=(const UCommonDialog&) = delete;
    CmObject* clone() const override { return nullptr; }

    // Links "userinput" to the value (no reference taken by the caller's side; the proxy holds
    // one) and, when there is an input view, makes it the focus view.
    void setUserInput(UValue* value);
    bool isConfirmed() const { return confirmed; }
    // Whether the skin's "CommonDialog" built the content.
    bool hasTemplate() const { return templateBuilt; }
    UView* getTitleView() const { return titleView; }
    UView* getInputView() const { return inputView; }
    UValueContainer* getValues() const { return values; }

    // The built-in layout's frame (frame style 3) over the client area above the buttons, inset
    // by the scheme's "margin": the prompts put their input into it. Null when it cannot be made.
    UFrame* addFrame();

    // Ending with the OK tag confirms.
    void endDialog(int32 result) override;
    // OK (tag 1) confirms and closes; Cancel (tag -1) closes.
    void notify(CmObject* sender, int32 message) override;
    // A title view that does not fit widens the dialog symmetrically.
    void attached(UView* parent) override;

    // Called by the controller for each view the template makes.
    void viewCreated(UView* view);

private:
    class Controller;

    Controller* controller = nullptr;
    UValueContainer* values = nullptr;
    UView* titleView = nullptr;
    UView* inputView = nullptr;
    bool confirmed = false;
    bool templateBuilt = false;
};
