// A project folder copied to another place and opened there: the program asks which working
// directory to use ("New (1)" the copy, "Old (2)" the original, whose files its media keep) and
// "Cancel" opens nothing; a moved project (its old file gone) takes its new folder without
// asking, and its missing files are found there.
#include "sequencer/app/project/parrangement.h"
#include "sequencer/audio/streams/audioclusterclipaudio.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/model/audio/paudioclip.h"
#include "sequencer/model/audio/pclipaudio.h"
#include "sequencer/model/edit/events/mevent.h"
#include "sequencer/model/edit/nodes/mdatanode.h"
#include "sequencer/model/media/ppool.h"
#include "sequencer/model/project/mroot.h"
#include "tests/app/pprojectfiletesting.h"
#include "tests/support/alertrecorder.h"
#include "tests/support/model/poolprojectfiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// The file of the clip of the first event of the first track, or null.
FNPath* poolConnectTakeFile(MRoot* root) {
    PAudioClip* clip = poolProjectFirstClip(root);
    PClipAudio* audio = clip ? clip->getAudio() : nullptr;
    return audio ? audio->getFilePath(0) : nullptr;
}

class PoolConnectProject : public ProjectFileTest {
protected:
    // The project saved by the program in folder at (relative), with its take in "Audio".
    void placeProject(const std::string& at, const std::string& saved) {
        temp.makeFolder(at);
        temp.makeFolder(at + "/Audio");
        temp.writeFile(at + "/Audio/Take 001.wav", poolProjectBytes("Take 001.wav"));
        temp.writeFile(at + "/Show.rlpr", saved);
    }
    // The fixture opened in "A/Show" and saved there, so that it names its document path and
    // working directory; its bytes.
    std::string savedInFirstPlace() {
        temp.makeFolder("A");
        placeProject("A/Show", poolProjectBytes("Show.rlpr"));
        PArrangement* document = open("A/Show/Show.rlpr");
        EXPECT_NE(document, nullptr) << lastText();
        if (!document) return std::string();
        EXPECT_TRUE(app->writeProject(document, temp.path("A/Show/Show.rlpr")));
        app->removeDocument(document);
        document->release();
        return temp.readFile("A/Show/Show.rlpr");
    }
};

TEST_F(PoolConnectProject, aCopiedProjectAsksWhichFolderAndAMovedOneDoesNot) {
    ASSERT_TRUE(AudioClusterClipAudio::install());
    const std::string saved = savedInFirstPlace();
    ASSERT_FALSE(saved.empty());
    struct Case {
        const char* what;
        bool keepOriginal; // the old project file is still there (a copy)
        int32 answer;
        bool opens;
        bool asked;
        bool takeInNewPlace; // else in the original
        bool workInNewPlace; // the working directory after opening, else the original
    };
    const Case cases[] = {
        {"copied, New (1)", true, 1, true, true, true, true},
        {"copied, Old (2)", true, 2, true, true, false, false},
        {"copied, Cancel", true, 3, false, true, false, false},
        {"moved", false, 1, true, false, true, true},
    };
    int32 n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string place = std::string(1, char('B' + n++)) + "/Show";
        temp.makeFolder(place.substr(0, 1));
        placeProject(place, saved);
        if (!c.keepOriginal) {
            std::remove(temp.nativeOf("A/Show/Show.rlpr").c_str());
            std::remove(temp.nativeOf("A/Show/Audio/Take 001.wav").c_str());
        }
        AlertRecorder alerts;
        alerts.setAnswer(c.answer);
        PArrangement* document = open(place + "/Show.rlpr");
        EXPECT_EQ(document != nullptr, c.opens) << lastText();
        EXPECT_EQ(alerts.countAlerts() > 0, c.asked);
        if (c.asked) {
            EXPECT_NE(std::string(alerts.getLastText().text8()).find("The project file has been moved!"),
                      std::string::npos);
        }
        if (!document) continue;
        FNPath* take = poolConnectTakeFile(document->getRoot());
        ASSERT_NE(take, nullptr);
        const FNPath want =
            temp.path((c.takeInNewPlace ? place : std::string("A/Show")) + "/Audio/Take 001.wav");
        EXPECT_TRUE(take->isEqual(&want));
        // The answer holds after the whole load, not only while the media are connected.
        FNPath* working = document->getRoot()->getWorkingDirectory();
        ASSERT_NE(working, nullptr);
        const FNPath wantWorking(temp.path(c.workInNewPlace ? place : std::string("A/Show"), FPath::kFolder));
        String workingText;
        working->getFullPath(workingText);
        EXPECT_TRUE(working->isEqual(&wantWorking)) << workingText.text8();
        app->removeDocument(document);
        document->release();
    }
}

} // namespace
