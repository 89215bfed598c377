// The text a user reads for a path: the system's own text where the path has one, the program's
// full form otherwise.
#include "sequencer/foundation/files/fpathtext.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/net/furl.h"
#include "tests/support/text.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

TEST(PathDisplayText, aPathWithASystemTextShowsItElseTheProgramsForm) {
    struct Case {
        const char* what;
        std::unique_ptr<FPath, void (*)(FPath*)> path;
        std::string shown; // UTF-8
    };
    auto release = [](FPath* p) { p->release(); };
    Case cases[] = {
        {"a native file, with its non-ASCII name decoded",
         {new FNPath(FNFileSystem::fromNativePath("/tmp/Gig/T\xc3\xa4ke 1.wav").text16(), FPath::kFile),
          release},
         "/tmp/Gig/T\xc3\xa4ke 1.wav"},
        {"a native folder", {new FNPath(u"\\", FPath::kFolder), release}, "/"},
        {"a file URL of a local path", {new FUrl(u"file:///tmp/Gig/mix.wav"), release}, "/tmp/Gig/mix.wav"},
        {"a URL that names no local file", {new FUrl(u"http://example.org/a.wav"), release}, ""},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        const String shown = displayTextOf(*c.path);
        if (c.shown.empty()) {
            // No system text: the program's own full form, whatever it is.
            EXPECT_EQ(utf8(shown), utf8(pathText(*c.path)));
            EXPECT_FALSE(utf8(shown).empty());
        } else {
            EXPECT_EQ(utf8(shown), c.shown);
        }
    }
}

} // namespace
