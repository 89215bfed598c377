// The alert box's seam for tests that drive the whole program from outside: when the program is
// started with the environment variable SEQ_TEST_ALERT set, it asks one alert with a "don't ask
// again" check box once its start is over (the splash window gone, a window of it active), and
// writes the answer to its standard error as one line "test alert: answer <n>, not again <0|1>".
//
// The variable's value is "<kind>;<text>;<button1>;<button2>;<button3>" (UTF-8; an empty button
// field is no button, a missing one too). Without the variable nothing happens. Main thread.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class UAlertTestSeam {
public:
    static constexpr const char8* kVariable = "SEQ_TEST_ALERT";
    static constexpr const char8* kAnswerLine = "test alert: answer %d, not again %d\n";
};
