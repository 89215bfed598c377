// `FConsoleProgress`: the progress of a long operation drawn on a console, as a bar (style 0),
// a text line (style 1) or a spinner (style 2).
//
// The range is 0 to 100 unless the operation sets another. The cursor position is taken when
// the progress is made; the bar and the text line redraw that row, the spinner that cell. The
// console is not owned and must outlive the progress. One thread at a time.
#pragma once

#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/streams/uprogressnotifier.h"

class FConsole;

class FConsoleProgress : public UProgressNotifier {
public:
    FOBJECT_TYPE(FConsoleProgress, UProgressNotifier)

    enum Style : int32 { kBar = 0, kTextLine = 1, kSpinner = 2 };
    // The full block that fills the bar (the OEM character 219).
    static constexpr char16 kFullBlock = 0x2588;

    FConsoleProgress(FConsole* console, int32 style, const ConstString& title);
    FConsoleProgress(const FConsoleProgress&) = delete;
    FConsoleProgress& operator=(const FConsoleProgress&) = delete;

    // Draws when the outermost operation begins.
    void begin() override;
    // When the outermost operation ends: the value goes to its maximum, the text is emptied and
    // the progress is drawn once more.
    void end() override;
    void setText(const ConstString& text) override;
    void setValue(int32 position) override;
    void setMin(int32 value) override;
    void setMax(int32 value) override;
    void advance(int32 step) override;

    // 0 to 1.
    double getNormalised() const;
    void draw();

private:
    void drawBar();
    void drawTextLine();
    void drawSpinner();

    FConsole* console;
    int32 style;
    String title;
    UPoint position;
    int32 spinnerStep = 0;
};
