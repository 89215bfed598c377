// `AlertRecorder`: takes the questions asked through the alert seam (base/objects/alerthook.h)
// while it lives, as the UI's alert controller does when it shows no box, for tests of the layers
// below the window system: it counts them, keeps the last one's text and answers the button the
// test chose (the first unless told otherwise; a choice past the last button shown answers the
// last). The seam has no hook afterwards. Main thread; one recorder at a time.
#pragma once

#include "sequencer/base/objects/alerthook.h"
#include "sequencer/base/objects/ftypes.h"
#include "sequencer/base/strings/fstring.h"

#include <initializer_list>
#include <vector>

class AlertRecorder {
public:
    AlertRecorder();
    ~AlertRecorder();
    AlertRecorder(const AlertRecorder&) = delete;
    AlertRecorder& operator=(const AlertRecorder&) = delete;

    // 1 = the first button; 0 answers as if the box was closed without a choice.
    void setAnswer(int32 button) { answer = button < 0 ? 0 : button; }
    // The next questions get these buttons, one each in order; later ones the set answer again.
    void queueAnswers(std::initializer_list<int32> buttons) { queued.assign(buttons); }
    int32 countAlerts() const { return count; }
    const String& getLastText() const { return lastText; }

private:
    static int32 record(const char16* text, int32 kind, const char16* button1, const char16* button2,
                        const char16* button3);

    int32 answer = 1;
    std::vector<int32> queued;
    int32 count = 0;
    // The hook found when recording began, put back at the end.
    AlertHook previous = nullptr;
    String lastText;
};
