// Extended tips: the tip file's reader, loading by UI language, finding a view's tip, opening a
// tip's link only inside its language folder, and the automatic tip identifiers.
#include "sequencer/base/containers/cmhashtable.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/containers/cmstring.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/controls/colors/ucolorcell.h"
#include "sequencer/ui/controls/utipexitem.h"
#include "sequencer/ui/controls/utooltiphandler.h"
#include "sequencer/ui/values/controllers/fcontroller.h"
#include "sequencer/ui/values/graphic/ucolorvalue.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/views/ubaseview.h"
#include "sequencer/ui/views/ucontrol.h"
#include "sequencer/ui/views/utextdisplay.h"
#include "sequencer/ui/views/uview.h"
#include "tests/support/alertrecorder.h"
#include "tests/support/diaglogcapture.h"
#include "tests/support/spawnrecorder.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The conversion changes the string in place, so it runs on a copy and the caller's text stays as
// it was. 65001 is the code page number of UTF-8. The result is built as a std::string before the
// copy goes out of scope, so no pointer into the copy survives the call.
std::string utf8(const String& text) {
    String copy(text);
    copy.toMultiByte(65001);
    return copy.text8();
}

// "id|title|brief|link|flags" of every entry (UTF-8), in identifier order.
std::vector<std::string> entriesOf(const CmHashTable& table) {
    std::vector<std::string> lines;
    CmHashTableIterator it(&table);
    for (it.first(); !it.isDone(); it.next()) {
        CmObject* object = it.current();
        // The cast is unchecked, so the table passed in must hold nothing but tip entries.
        auto* tip = static_cast<UTipExItem*>(object);
        lines.push_back(utf8(tip->id) + "|" + utf8(tip->title) + "|" + utf8(tip->brief) + "|" +
                        utf8(tip->link) + "|" + std::to_string(tip->flags));
    }
    // The order in which a hash table hands out its entries depends on hashing, so the lines are
    // sorted to make them comparable with a fixed expected list.
    std::sort(lines.begin(), lines.end());
    return lines;
}

// Parses the text into a table of its own and returns the entries as plain strings, which stay
// valid after the owning table has released its entries. The entries are collected even when the
// reader reports failure, so the failing cases below also check that nothing is left in the table.
std::vector<std::string> readTips(const std::string& xml, bool& ok) {
    CmHashTable table;
    table.setOwnership(CmContainer::kOwning);
    ok = readTipFile(xml.data(), int64(xml.size()), table, nullptr);
    return entriesOf(table);
}

} // namespace

TEST(TipFile, readsTipsTextsAndFlags) {
    struct Case {
        const char* label;
        std::string xml;
        bool ok;
        std::vector<std::string> entries;
    };
    // In the expected lines the last field holds the flags: 1 for the tip with a dynamic style, 2
    // for a link entry that stands outside a tip, 0 for the rest. A missing text leaves its field
    // empty, so a tip with nothing but the identifier "Bare" reads "Bare||||0".
    const Case cases[] = {
        {"a full tip",
         "<tips><tip ID=\"Mixer/Solo\"><title> Solo </title><brief>Hear only\n this channel</brief>"
         "<link>solo.html</link><dynamic style=\"bold keyCode\"/></tip></tips>",
         true,
         {"Mixer/Solo|Solo|Hear only\n this channel|solo.html|1"}},
        {"a tip without ID drops its texts",
         "<tips><tip><title>Lost</title><brief>gone</brief></tip><tip "
         "ID=\"B\"><title>Kept</title></tip></tips>",
         true,
         {"B|Kept|||0"}},
        {"the first ID counts and other attributes are ignored",
         "<tips><tip name=\"x\" ID=\"first\"><title>T</title></tip></tips>",
         true,
         {"first|T|||0"}},
        {"names are case-sensitive", "<tips><Tip ID=\"A\"><title>T</title></Tip></tips>", true, {}},
        {"texts are UTF-8 and trimmed",
         "<tips><tip ID=\"G\"><title>\n  Gr\xC3\xBC\xC3\x9F"
         "e \xE2\x82\xAC  </title></tip></tips>",
         true,
         {"G|Gr\xC3\xBC\xC3\x9F"
          "e \xE2\x82\xAC|||0"}},
        {"an empty link keeps none", "<tips><tip ID=\"A\"><link>  </link></tip></tips>", true, {"A||||0"}},
        {"link-only entries with text are kept",
         "<tips><link ID=\"Help\">manual.html</link><link ID=\"Empty\"></link><link>no id</link></tips>",
         true,
         {"Help|||manual.html|2"}},
        {"a tip with nothing in it is still an entry",
         "<tips><tip ID=\"Bare\"/></tips>",
         true,
         {"Bare||||0"}},
        {"nested tips fail the file", "<tips><tip ID=\"A\"><tip ID=\"B\"/></tip></tips>", false, {}},
        {"broken XML fails", "<tips><tip ID=\"A\"><title>T</tip></tips>", false, {}},
    };
    for (const Case& c : cases) {
        bool ok = false;
        // This has to come before the check of ok, because the call inside it is what sets ok for
        // the case.
        EXPECT_EQ(readTips(c.xml, ok), c.entries) << c.label;
        EXPECT_EQ(ok, c.ok) << c.label;
    }
}

TEST(TipFile, entriesCompareAndHashByIdentifier) {
    UTipExItem a(u"Mixer/Solo");
    UTipExItem same(u"Mixer/Solo");
    UTipExItem other(u"mixer/solo");
    // The two entries now differ in a text, so the equal results below can come from the
    // identifier alone.
    same.title.assign(u"different texts");
    EXPECT_TRUE(a.isEqual(&same));
    EXPECT_FALSE(a.isEqual(&other)) << "identifiers are case-sensitive";
    EXPECT_EQ(a.hash(10), same.hash(10));
    EXPECT_EQ(a.compare(&same), 0);
    // An object of another class stands in for a wrong argument: comparing must notice the type
    // and give -1 instead of reading it as a tip.
    CmString notATip;
    EXPECT_EQ(a.compare(&notATip), -1);
    EXPECT_FALSE(a.isEqual(&notATip));
    // The clone is a new object that belongs to the caller, hence the release at the end. Checking
    // the title shows that the texts are copied along with the identifier.
    auto* copy = static_cast<UTipExItem*>(same.clone());
    EXPECT_EQ(copy->title, same.title);
    copy->release();
}

// Gives every loading test its own folder, handler and spawn recorder. The folder is declared
// first, so it is destroyed last and is still there while the handler is torn down.
class TipLoading : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test works on a folder that
    // could not be created.
    void SetUp() override { ASSERT_TRUE(temp.ok()); }

    // Creates the parent folder before the language folder. Tests call this a second time for the
    // same language to replace the tip file, so existing folders must be no obstacle.
    void writeTips(const std::string& language, const std::string& xml) {
        temp.makeFolder("documentation");
        temp.makeFolder("documentation/" + language);
        temp.writeFile("documentation/" + language + "/tipex.xml", xml);
    }
    FNPath documentation() { return temp.path("documentation", FPath::kFolder); }

    TempFolder temp{"tipex"};
    UToolTipHandler handler;
    SpawnRecorder shell;
};

TEST_F(TipLoading, theLanguageFolderFallsBackToEnglish) {
    writeTips("us", "<tips><tip ID=\"A\"><title>English</title></tip></tips>");
    struct Case {
        const char* language;
        bool loaded;
        const char* folder;
    };
    // There is no "de" or "fr" folder at this point, so both requests succeed with the tips from
    // "us", and the base address must name that folder, not the language asked for.
    const Case cases[] = {{"us", true, "us"}, {"de", true, "us"}, {"fr", true, "us"}};
    for (const Case& c : cases) {
        EXPECT_EQ(handler.loadTips(documentation(), c.language), c.loaded) << c.language;
        EXPECT_EQ(entriesOf(handler.getTipTable()), std::vector<std::string>{"A|English|||0"}) << c.language;
        const std::string base = handler.getTipBaseUrl().text8();
        EXPECT_EQ(base.rfind("file://", 0), 0u) << base;
        // The last four characters are the two-letter folder name between its slashes, as in
        // "/us/". The closing slash matters because a link is appended directly to this address. A
        // longer folder name would need another length here.
        EXPECT_EQ(base.substr(base.size() - 4), std::string("/") + c.folder + "/") << base;
    }
    // Once a "de" folder with a tip file exists, the same request takes it, and its entry replaces
    // the English one in the handler that was used before.
    writeTips("de", "<tips><tip ID=\"A\"><title>Deutsch</title></tip></tips>");
    EXPECT_TRUE(handler.loadTips(documentation(), "de"));
    EXPECT_EQ(entriesOf(handler.getTipTable()), std::vector<std::string>{"A|Deutsch|||0"});
}

TEST_F(TipLoading, failuresLeaveNoTipsAndOnlyAParseErrorIsShown) {
    // The recorder is in place before the first load, so the count of zero further down covers all
    // three quiet failures.
    AlertRecorder alerts;
    EXPECT_FALSE(handler.loadTips(temp.path("nowhere", FPath::kFolder), "us")) << "no folder";
    temp.makeFolder("documentation");
    temp.makeFolder("documentation/de");
    EXPECT_FALSE(handler.loadTips(documentation(), "us")) << "English without a \"us\" folder";
    EXPECT_FALSE(handler.loadTips(documentation(), "de")) << "a language folder without a file";
    EXPECT_EQ(alerts.countAlerts(), 0);

    // A successful load comes first, so that the empty table and base address checked afterwards
    // prove that the failed load cleared them. On a fresh handler they would prove nothing.
    writeTips("us", "<tips><tip ID=\"A\"><title>Good</title></tip></tips>");
    ASSERT_TRUE(handler.loadTips(documentation(), "us"));
    writeTips("us", "<tips><tip ID=\"A\"><tip ID=\"B\"/></tip></tips>");
    EXPECT_FALSE(handler.loadTips(documentation(), "us"));
    EXPECT_TRUE(handler.getTipTable().isEmpty()) << "the tips loaded before are gone too";
    EXPECT_TRUE(handler.getTipBaseUrl().isEmpty());
    // This is fatal on failure because the next line reads the text of the last alert, which needs
    // an alert to exist.
    ASSERT_EQ(alerts.countAlerts(), 1);
    const std::string text = alerts.getLastText().text8();
    EXPECT_NE(text.find("/us/tipex.xml:\n"), std::string::npos) << text;
}

TEST_F(TipLoading, aViewFindsItsTipByIdentifierAndKeepsIt) {
    writeTips("us", "<tips><tip ID=\"A\"><title>First</title></tip></tips>");
    ASSERT_TRUE(handler.loadTips(documentation(), "us"));
    auto* view = new UView(URect(FRect(0, 0, 10, 10)), nullptr);
    EXPECT_EQ(handler.findTip(view), nullptr) << "no identifier";
    view->setTooltipID(u"unknown");
    EXPECT_EQ(handler.findTip(view), nullptr);
    view->setTooltipID(u"A");
    UTipExItem* tip = handler.findTip(view);
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->title, String(u"First"));
    // The reload replaces the entry under the same identifier. The view must still return the
    // first one, and its title is read again, so that entry has to outlive its place in the table.
    // A maintainer who lets the table alone own its entries would leave the view with a dangling
    // pointer.
    writeTips("us", "<tips><tip ID=\"A\"><title>Second</title></tip></tips>");
    ASSERT_TRUE(handler.loadTips(documentation(), "us"));
    EXPECT_EQ(handler.findTip(view), tip) << "the entry found first stays with the view";
    EXPECT_EQ(tip->title, String(u"First"));
    view->release();
}

TEST_F(TipLoading, aLinkOpensOnlyAFileInsideTheLanguageFolder) {
    // The file holds no tips, since loading is needed here just to set the base address that links
    // are resolved against.
    writeTips("us", "<tips/>");
    temp.writeFile("documentation/us/page.html", "page");
    temp.makeFolder("documentation/us/sub");
    temp.writeFile("documentation/us/sub/deep.html", "deep");
    temp.writeFile("documentation/secret.html", "secret");
    // By its name this link lies inside the language folder, but it leads to a file one level
    // above. Checking the text of the path would not tell the difference.
    ASSERT_EQ(::symlink(temp.nativeOf("documentation/secret.html").c_str(),
                        temp.nativeOf("documentation/us/escape.html").c_str()),
              0);
    // A folder that points out of the language folder, and one whose name looks percent-encoded.
    ASSERT_EQ(::symlink("..", temp.nativeOf("documentation/us/up").c_str()), 0);
    // The folder's real name consists of the characters "%2e%2e", which a decoder would turn into
    // "..". It shows whether names are taken literally.
    temp.makeFolder("documentation/us/%2e%2e");
    temp.writeFile("documentation/us/%2e%2e/odd.html", "odd");
    ASSERT_TRUE(handler.loadTips(documentation(), "us"));
    const std::string folder = std::string(handler.getTipBaseUrl().text8());

    struct Case {
        const char16* link;
        const char* opened; // the file opened, relative to the language folder; null: refused
    };
    // What counts is where the path ends up. "up" points to the parent folder, so "up/secret.html"
    // resolves to a file outside and is refused, while "up/us/page.html" goes out and comes back
    // in and opens as "page.html". The part after "#" is not passed on. In the opened address a
    // percent sign in a name is written as "%25", which turns "%2e%2e" into "%252e%252e".
    const Case cases[] = {
        {u"page.html", "page.html"},
        {u"sub/deep.html", "sub/deep.html"},
        {u"page.html#solo", "page.html"},
        {u"sub/./deep.html", "sub/deep.html"},
        {u"../secret.html", nullptr},
        {u"sub/../../secret.html", nullptr},
        {u"/etc/passwd", nullptr},
        {u"\\etc\\passwd", nullptr},
        {u"http://example.com/page.html", nullptr},
        {u"file:///etc/passwd", nullptr},
        {u"javascript:alert(1)", nullptr},
        {u"escape.html", nullptr},
        {u"up/secret.html", nullptr},
        {u"up/us/page.html", "page.html"},
        {u"./../secret.html", nullptr},
        {u"..\\secret.html", nullptr},
        {u"//etc/passwd", nullptr},
        {u"HTTPS://example.com/", nullptr},
        {u"mailto:someone@example.com", nullptr},
        // Percent signs are names, never decoded: the odd folder's file opens with its name encoded,
        // and an encoded ".." names nothing.
        {u"%2e%2e/odd.html", "%252e%252e/odd.html"},
        {u"%2e%2e/%2e%2e/secret.html", nullptr},
        {u"..%2fsecret.html", nullptr},
        {u".", nullptr},
        {u"missing.html", nullptr},
        {u"", nullptr},
    };
    for (const Case& c : cases) {
        // The recorder is shared by the whole test, so it is emptied for each case. Otherwise a
        // refused link would show the call of an earlier one.
        shell.spawned.clear();
        // Created anew in each round, so the lines it holds belong to this case.
        DiagLogCapture log;
        UTipExItem tip(u"T");
        tip.link.assign(c.link);
        const std::string label = tip.link.text8();
        EXPECT_EQ(handler.openLink(&tip), c.opened != nullptr) << label;
        if (c.opened) {
            ASSERT_EQ(shell.spawned.size(), 1u) << label;
            EXPECT_EQ(shell.spawned[0], (std::vector<std::string>{"xdg-open", folder + c.opened})) << label;
        } else {
            EXPECT_TRUE(shell.spawned.empty()) << label;
            // An empty link is refused like the others, but the test does not demand a log line
            // for it.
            if (!tip.link.isEmpty()) {
                EXPECT_FALSE(log.lines().empty()) << "a refusal is logged: " << label;
            }
        }
    }
    EXPECT_FALSE(handler.openLink(nullptr));
}

namespace {

// A controller that answers the tip identifier questions from its fields.
class UPresetController : public FController {
public:
    CMOBJECT_CLASS(UPresetController, FController)
    int32 handleMessage(FMessage* message) override {
        // Null means the question is not answered, and the return value 0 tells the sender so. A
        // pointer to an empty text still counts as an answer, which lets the cases below tell "no
        // class identifier" from "an empty one".
        const char16* answer = nullptr;
        if (message->isMessage("Get Value ID")) answer = valueId;
        if (message->isMessage("Get Class ID")) answer = classId;
        if (answer) {
            // The answer travels back in the string object that the message carries.
            auto* text = FUnknownPtrCast(message->getUnknown("String"));
            if (text) text->setText16(answer);
        }
        return answer ? 1 : 0;
    }
    // A successful queryInterface adds a reference, which is dropped again at once. The returned
    // pointer is therefore borrowed and good only as long as the message keeps the string alive.
    static IString* FUnknownPtrCast(FUnknown* unknown) {
        IString* text = nullptr;
        if (unknown && unknown->queryInterface(IString::iid, reinterpret_cast<void**>(&text)) == kResultOk) {
            text->release();
            return text;
        }
        return nullptr;
    }
    const char16* valueId = nullptr;
    const char16* classId = nullptr;
};

CMOBJECT_REGISTER(UPresetController, FController, 0)

class CommandControl : public UControl {
public:
    // The value may be null, as in the last test, for a control that has just its command to go
    // by.
    CommandControl(UValue* value, bool named)
        : UControl(URect(FRect(0, 0, 20, 20)), nullptr, value, 0), named(named) {}
    // Returning false leaves both strings untouched and means that the control has no command, so
    // no identifier can come from this source.
    bool getCommand(String& category, String& name) override {
        if (!named) return false;
        category.assign(u"Transport");
        name.assign(u"Record");
        return true;
    }
    bool named;
};

// The switch is static and so shared by all handlers. Resetting it in the destructor also covers a
// test that returns early on a fatal failure; left on, it would break the test that expects it to
// be off at first.
struct AutoAssignOn {
    AutoAssignOn() { UToolTipHandler::setAutoAssign(1); }
    ~AutoAssignOn() { UToolTipHandler::setAutoAssign(0); }
};

} // namespace

TEST(TipIdentifiers, areMadeFromTheValuesControllerOrTheCommand) {
    struct Case {
        const char* label;
        const char16* valueId;
        const char16* classId;
        bool withController;
        bool namesCommand;
        const char* viewName;
        const char* id; // null: none
    };
    // The sources are tried in order. With no class identifier, the class name UPresetController
    // loses its prefix and suffix and becomes "Preset", and the value name "name" is capitalised,
    // giving "Preset/Name". The name "x" is too short to use, so that case ends with no identifier
    // unless the control names a command, which then gives "Transport/Record".
    const Case cases[] = {
        {"the class name made readable", u"name", nullptr, true, false, nullptr, "Preset/Name"},
        {"the controller's class identifier", u"volume", u"Mixer", true, false, nullptr, "Mixer/Volume"},
        {"an empty class identifier gives the name alone", u"gain", u"", true, false, nullptr, "Preset/Gain"},
        {"a one-character name gives none", u"x", nullptr, true, false, nullptr, nullptr},
        {"a one-character name falls back to the command", u"x", nullptr, true, true, nullptr,
         "Transport/Record"},
        {"the skin's view name when the controller has none", nullptr, nullptr, true, false, "level",
         "Preset/Level"},
        {"the command without a controller", nullptr, nullptr, false, true, nullptr, "Transport/Record"},
        {"nothing to go by", nullptr, nullptr, false, false, nullptr, nullptr},
    };
    UToolTipHandler handler;
    AutoAssignOn on;
    for (const Case& c : cases) {
        auto* controller = new UPresetController;
        controller->valueId = c.valueId;
        controller->classId = c.classId;
        auto* value = new UIntValue(0, 10);
        if (c.withController) value->setController(controller, 1, false);
        auto* control = new CommandControl(value, c.namesCommand);
        // The control goes on using the value after this, so it must hold a reference of its own;
        // the test gives up the one from creation.
        value->release();
        if (c.viewName) {
            String name(c.viewName);
            UToolTipHandler::setViewName(control, name.text16());
        }
        EXPECT_EQ(handler.assignTipID(control), c.id != nullptr) << c.label;
        const char16* id = control->getTooltipID();
        // A missing identifier is a null pointer, which must not be turned into a std::string, so
        // both sides use the same placeholder text.
        EXPECT_EQ(id ? std::string(String(id).text8()) : std::string("(none)"), c.id ? c.id : "(none)")
            << c.label;
        if (!c.id) {
            // The second call takes the path for a view that has already been tried, and it has to
            // give the same answer as the first.
            EXPECT_FALSE(handler.assignTipID(control)) << "the miss is remembered: " << c.label;
        }
        // The control goes before the controller, so the controller is still alive while the
        // control and its value are taken down.
        control->release();
        controller->release();
    }
}

TEST(TipIdentifiers, colourCellsAreNoValueTargetsWhileTextDisplaysAskTheirController) {
    UToolTipHandler handler;
    AutoAssignOn on;
    auto* controller = new UPresetController;
    // All three values share this controller, which gives the same answer whichever tag it is
    // asked about. Any difference in the results below therefore comes from the kind of control.
    controller->valueId = u"tint";
    auto* colour = new UColorValue;
    colour->setController(controller, 1, false);
    auto* cell = new UColorCell(URect(FRect(0, 0, 20, 20)), colour, 0, 0);
    auto* index = new UIntValue(0, 32);
    index->setController(controller, 2, false);
    auto* palette = new UColorCellArray(URect(FRect(0, 0, 330, 40)), index);
    auto* text = new UIntValue(0, 10);
    text->setController(controller, 3, false);
    auto* display = new UTextDisplay(URect(FRect(0, 0, 50, 20)), 0, text, nullptr);
    EXPECT_FALSE(handler.assignTipID(cell));
    EXPECT_EQ(cell->getTooltipID(), nullptr);
    EXPECT_FALSE(handler.assignTipID(palette));
    EXPECT_TRUE(handler.assignTipID(display)) << "a text display counts although it takes no plug";
    EXPECT_EQ(String(display->getTooltipID()), String(u"Preset/Tint"));
    // The views are released before the values they show, and the controller last, so nothing is
    // destroyed while a view or value may still refer to it.
    for (CmObject* object :
         {static_cast<CmObject*>(cell), static_cast<CmObject*>(palette), static_cast<CmObject*>(display),
          static_cast<CmObject*>(colour), static_cast<CmObject*>(index), static_cast<CmObject*>(text)})
        object->release();
    controller->release();
}

TEST(TipIdentifiers, aControlWithoutControllerAsksTheControllerOfItsBaseView) {
    UToolTipHandler handler;
    AutoAssignOn on;
    auto* controller = new UPresetController;
    controller->valueId = u"pan";
    auto* base = new UBaseView(URect(FRect(0, 0, 100, 100)), 0, nullptr);
    base->setController(controller);
    auto* holder = new UView(URect(FRect(0, 0, 50, 50)), nullptr);
    auto* value = new UIntValue(0, 10);
    // The value has no controller and the control names no command, so an identifier can come only
    // from the controller of the base view.
    auto* control = new CommandControl(value, false);
    value->release();
    // The control sits two levels below the base view, so the search has to go past the plain view
    // in between, which has no controller to offer.
    ASSERT_TRUE(holder->addSubView(control));
    ASSERT_TRUE(base->addSubView(holder));
    EXPECT_TRUE(handler.assignTipID(control));
    EXPECT_EQ(String(control->getTooltipID()), String(u"Preset/Pan"));
    // The holder and the control have no release of their own here, because they were handed over
    // to their parents when they were added.
    base->release();
    controller->release();
}

TEST(TipIdentifiers, areLeftAloneWhileSwitchedOffOrDisabledForTheView) {
    UToolTipHandler handler;
    // No AutoAssignOn exists yet, so this first part relies on the shared switch being off, as the
    // other tests leave it.
    auto* control = new CommandControl(nullptr, true);
    EXPECT_FALSE(handler.assignTipID(control)) << "off at first";
    EXPECT_EQ(control->getTooltipID(), nullptr);
    AutoAssignOn on;
    UToolTipHandler::disableAutoAssign(control);
    EXPECT_FALSE(handler.assignTipID(control));
    auto* named = new CommandControl(nullptr, true);
    named->setTooltipID(u"Given");
    // An identifier that was set by hand counts as success and is kept. The control would also
    // answer with "Transport/Record", so the check after this shows that the command did not
    // overwrite it.
    EXPECT_TRUE(handler.assignTipID(named));
    EXPECT_EQ(String(named->getTooltipID()), String(u"Given"));
    named->release();
    control->release();
}
