// `UAlertController`: the program's modal alert boxes, and the controller behind one box.
//
// The box shows a message (or a view of the caller's making), the icon of its kind, one to three
// buttons and, when the caller passes a "don't ask again" flag, a check box with the kind's text.
// The controller is a value container: "button1".."button3" (tags 101 to 103) are the buttons,
// "notAgain" (104) the check box and "message" (100, made on first lookup) the text; the box's
// views bind to them by name. A press of a button is an edit of its value: the result becomes the
// button's number and the box closes. Toggling the check box writes the caller's flag each time;
// a box whose check box is never touched leaves the flag as the caller set it.
//
// `run` shows the skin's "AlertBox" template when the loaded skin has one (through the standard
// dialog, which also lets a test hook stand for the user), else the built-in box (`UAlertWindow`)
// laid out after the template's shape. A busy cursor shown at the call is taken away while the
// box is open and put back afterwards.
//
// Once the program switches dialog windows on (`UModalDialog::setShowsWindows`), on the main
// thread with a UI controller, `alert` runs such a box modally and answers the button pressed.
// Otherwise it shows nothing: it answers the button set with `setAnswer` (1, the first button, by
// default), so that code asking the user runs unattended and is tested. Off the main thread,
// unless `setAnswer` chose an answer, it answers 0 (closed without a choice): nobody could see the
// question, so its first, acting button is never taken unseen. Either way it remembers the last
// question. It installs itself as the alert seam of the base library (alerthook.h) while static
// data is initialised. `alert` may be called from any thread; a box opens only on the main
// thread, where the controller objects live.
#pragma once

#include "sequencer/base/objects/alerthook.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/values/controllers/uvaluecontainer.h"

class UView;

// The kinds (kWarning 0, kQuestion 1, kInformation 2) are the alert seam's.
class UAlertController : public UValueContainer, public AlertKinds {
public:
    CMOBJECT_CLASS(UAlertController, UValueContainer)

    static constexpr const char8* kTemplateName = "AlertBox";
    static constexpr int32 kMaxButtons = 3;

    enum Tag : int32 {
        kMessageTag = 100,
        kButton1Tag = 101,
        kButton2Tag = 102,
        kButton3Tag = 103,
        kNotAgainTag = 104
    };
    // The value names the box's views bind to.
    static constexpr const char8* kMessageValue = "message";
    static constexpr const char8* kButtonValues[kMaxButtons] = {"button1", "button2", "button3"};
    static constexpr const char8* kNotAgainValue = "notAgain";
    // The placeholders createView fills.
    static constexpr const char8* kMessageView = "message";
    static constexpr const char8* kIconView = "icon";
    // The conditions checkCondition answers.
    static constexpr const char8* kSkipStandardButtons = "skipAddStandardButtons";
    static constexpr const char8* kHasButton2 = "hasButton2";
    static constexpr const char8* kHasButton3 = "hasButton3";
    static constexpr const char8* kHasNotAgainOption = "hasNotAgainOption";
    static constexpr const char8* kHasMessageView = "hasMessageView";
    static constexpr const char8* kIsWarning = "isWarning";
    static constexpr const char8* kIsQuestion = "isQuestion";
    static constexpr const char8* kIsInformation = "isInformation";
    // The message view's style (wrapped lines) and width limit.
    static constexpr int32 kMessageStyle = 0x4001;
    static constexpr int32 kMessageWidth = 800;

    // The icon of a kind ("kIconExclamation", "kIconQuestion", "kIconAsterisk"; any other kind
    // has the asterisk).
    static const char8* getIconName(int32 type);
    // The check box's text of a kind, untranslated; null for a kind without one.
    static const char16* getNotAgainText(int32 type);

    // A warning with "OK" and nothing else.
    UAlertController();
    // The texts are not copied: they live as long as the controller. A null button1 is the
    // translated "OK"; a null button2 leaves out the second and third button, a null button3 the
    // third. notAgain null: no check box. messageView, when given, is shown instead of the
    // message; the controller takes over the caller's reference on it.
    UAlertController(int32 type, const char16* message, UView* messageView, const char16* button1,
                     const char16* button2, const char16* button3, bool* notAgain);
    // Copies the values, the fields and the result; a reference of its own on the message view.
    UAlertController(const UAlertController& other);
    UAlertController& operator=(const UAlertController&) = delete;
    ~UAlertController() override;

    CmObject* clone() const override { return new UAlertController(*this); }

    // The chosen button's number (1 = button1), 0 when the box was closed without a choice; never
    // more than the number of buttons given. A missing button1 is the translated "OK". notAgain:
    // see the constructor.
    static int32 alert(const char16* text, int32 kind, const char16* button1, const char16* button2 = nullptr,
                       const char16* button3 = nullptr, bool* notAgain = nullptr);
    // The same with the caller's view in place of the text (the caller's reference is taken over;
    // it is released even when no box is shown). text, when given, is what the view says as plain
    // text: it is remembered as the last question's text (getLastText).
    static int32 alertWithView(UView* view, int32 kind, const char16* button1,
                               const char16* button2 = nullptr, const char16* button3 = nullptr,
                               bool* notAgain = nullptr, const char16* text = nullptr);

    // Shows the box for this controller modally and answers the result (see the file comment);
    // main thread only. Without windows and without a skin template it shows nothing and answers
    // the result as it stands (0).
    int32 run();

    int32 getType() const { return type; }
    // Null when a message view is given.
    const char16* getMessage() const { return message; }
    UView* getMessageView() const { return messageView; }
    // The title of button number (1 to 3) as given (button 1 translated "OK" when none was);
    // null for a button the box does not have.
    const char16* getButtonTitle(int32 number) const;
    int32 countButtons() const;
    bool hasNotAgainOption() const { return notAgain != nullptr; }
    int32 getResult() const { return result; }

    // The container's lookup; "message" is made on its first lookup when there is a message.
    UValue* findValue(const char8* name) override;
    bool checkCondition(const char8* name) override;
    // "message": the message view (a reference added) or a text view of the message; "icon": the
    // kind's icon as an image view, null without one; null for other names.
    UView* createView(const char8* name, UIViewElement* element) override;
    // Titles the controls bound to the buttons and the check box.
    UView* onViewCreated(UView* view, UIViewElement* element) override;
    // A press of a button (its value 1 or more) sets the result and ends the box at once;
    // the check box writes the caller's flag.
    void notify(CmObject* sender, int32 message) override;

    // The button the next unattended alerts answer, also off the main thread; 0 answers as if the
    // box was closed without a choice. Never more than the buttons the box would show.
    static void setAnswer(int32 button);
    static int32 getAnswer();
    // Back to the default: 1 on the main thread, no choice (0) off it.
    static void resetAnswer();

    // The text and the number of alerts shown since the start, for tests.
    static String getLastText();
    static int32 countAlerts();

private:
    int32 type = kWarning;
    const char16* message = nullptr;
    UView* messageView = nullptr;
    const char16* buttonTitles[kMaxButtons] = {nullptr, nullptr, nullptr};
    bool* notAgain = nullptr;
    int32 result = 0;
    // The translated "OK" when button 1 was not given.
    String okTitle;
};

// The alert service other components reach by class id (both ids are the same): created through
// the class factory it answers the process's one static service, or null while the UI
// controller's idle processing is suspended. Adding and releasing references does nothing.
class IAlertService : public FUnknown {
public:
    static constexpr TUID iid = makeTUID(0x37BDB6A1, 0x65FB4994, 0x98860454, 0x9461A2BB);
    static constexpr TUID kClassId = iid;

    // An alert of kind warning, without a check box.
    virtual int32 warning(const char16* message, const char16* button1, const char16* button2,
                          const char16* button3) = 0;
    // An alert of kind question; notAgain as `UAlertController::alert`.
    virtual int32 ask(const char16* message, const char16* button1, const char16* button2,
                      const char16* button3, bool* notAgain) = 0;

protected:
    ~IAlertService() = default;
};
