// Files of other programs and of a newer version, opened from the command line as a user double
// clicking them would: each shows its message in an alert box and opens nothing; the program
// goes on at its start-up view, the file is left as it was and is not put in the recent list.
#include "tests/app/x11/faultsupport.h"
#include "tests/app/x11/liveprogramtest.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using namespace livetest;

// One row of the test's table: what to write into the file, and the exact text the program must
// then show. The application and version are null together, as in the Old.mpr row.
struct ForeignFile {
    const char* name;
    const char* file;          // below the test's work folder
    const char16* application; // null: no version record
    const char16* version;
    int internalNumber;
    // Picks the writer: true for the XML project form (.rlpr in the table), false for the chunk
    // form (.mpr and .bpr).
    bool xml;
    const char* message;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the
// struct's raw bytes.
void PrintTo(const ForeignFile& file, std::ostream* out) {
    *out << file.name;
}

// The parameterised GoogleTest base is handed through the live fixture, so GetParam and the
// running program are available in the same test.
class ForeignFileFromCommandLine : public LiveProgramTest<::testing::TestWithParam<ForeignFile>> {
protected:
    ForeignFileFromCommandLine() : LiveProgramTest("e2e-foreign") {}
};

TEST_P(ForeignFileFromCommandLine, showsItsMessageAndOpensNothing) {
    const ForeignFile& c = GetParam();
    // The file has to be complete before the start, because its path is the program's only
    // argument.
    const std::string path = program.workFolder("Foreign") + "/" + c.file;
    const bool written = c.xml ? writeXmlProjectFile(path, c.application, c.version, c.internalNumber)
                               : writeChunkProjectFile(path, c.application, c.version, c.internalNumber);
    ASSERT_TRUE(written) << path;
    const std::string before = fileBytes(path);

    LiveOptions options;
    options.arguments = {path};
    std::string error;
    ASSERT_TRUE(program.start(options, &error)) << error;
    std::string shown;
    // The search is for the quoted file name only, such as "Band.bpr" with its quotes, so that a
    // wrongly worded message is still caught and the comparison below prints it in full.
    ASSERT_TRUE(waitForProjectMessage(program, "\"" + std::string(c.file) + "\"", &shown))
        << "the program told nothing about " << c.file << "; it wrote:\n"
        << program.log();
    EXPECT_EQ(shown, c.message);
    const WindowId alert = waitForAlertWindow(x, program.pid());
    ASSERT_NE(alert, 0u) << "the message was not shown in a window";
    EXPECT_TRUE(x.waitUntilDrawn(alert)) << "the alert box holds one colour only: nothing was drawn";
    EXPECT_FALSE(screenshot(alert, std::string("foreign-file-") + c.name, &error).empty()) << error;
    ASSERT_TRUE(answerWindow(alert, "Return", &error)) << error;

    MappedView view;
    EXPECT_TRUE(program.waitForView("startupView", view)) << "the start-up view never showed";
    EXPECT_TRUE(waitForNoView(program, "projectTracks", 5000)) << "a project was opened";
    EXPECT_TRUE(noAlertWindow(x, program.pid()));
    EXPECT_TRUE(program.running()) << program.endText() << "; it wrote:\n" << program.log();
    // Exactly one message: a second one would mean that the refusal was told twice or that another
    // error followed it.
    EXPECT_EQ(projectMessages(program.log()).size(), 1u) << program.log();
    EXPECT_EQ(fileBytes(path), before) << "the refused file was changed";
    const std::string recent = fileBytes(program.settingsFolder() + "/Defaults.xml");
    EXPECT_EQ(recent.find(c.file), std::string::npos) << "the refused file is in the recent list";
}

// The message joins the record's application and version: u"Brevant" and u"Version 5" give
// "created with Brevant Version 5". The name becomes the test's suffix, so it must be unique and
// hold only letters, digits or underscores; it also ends the screenshot's name.
INSTANTIATE_TEST_SUITE_P(
    Files, ForeignFileFromCommandLine,
    ::testing::Values(
        ForeignFile{
            "ChunkMprWithoutRecord", "Old.mpr", nullptr, nullptr, 0, false,
            "Project \"Old.mpr\" was created with Marrick 1.x.\nThis program version cannot load it."},
        ForeignFile{"BrevantRecord", "Band.bpr", u"Brevant", u"Version 5", 100, false,
                    "Project \"Band.bpr\" was created with Brevant Version 5.\nThis program version cannot "
                    "load it."},
        ForeignFile{"NewerLiveRecord", "Newer.rlpr", u"Marrick Live", u"Version 2.0.1", 401, true,
                    "Project \"Newer.rlpr\" was created with Marrick Live Version 2.0.1.\nThis program "
                    "version cannot load it."}),
    [](const ::testing::TestParamInfo<ForeignFile>& info) { return std::string(info.param.name); });

} // namespace
