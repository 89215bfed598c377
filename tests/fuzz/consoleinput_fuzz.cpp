// Console input as typed or pasted into the terminal (`FStdConsole::readLine` over UTF-8 bytes):
// every line ends, no line is longer than the input, and the end of the input ends the reading.
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/console/fstdconsole.h"
#include "tests/fuzz/fuzzsupport.h"

#include <sys/mman.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int input = memfd_create("consoleinput", 0);
    if (input < 0) return 0;
    size_t done = 0;
    while (done < size) {
        ssize_t n = write(input, data + done, size - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    lseek(input, 0, SEEK_SET);
    {
        FStdConsole console(-1, input);
        // Every line takes at least one byte, so size + 1 reads reach the end.
        for (size_t line = 0; line <= size; ++line) {
            String text;
            int32 length = console.readLine(text);
            if (length < 0 || static_cast<size_t>(length) > size) fuzz::fail("line longer than the input");
        }
        if (console.readChar() != 0) fuzz::fail("input left after the end");
    }
    close(input);
    return 0;
}
