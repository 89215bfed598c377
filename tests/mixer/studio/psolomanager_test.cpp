// The solo manager's rules, driven by fake participants that record what they are asked to apply,
// and its "Edit" commands.
#include "sequencer/mixer/studio/psolomanager.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/mixer/studio/psoloclient.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "sequencer/ui/values/uvalue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// A participant that logs every apply call ("A+m", "A-s") and takes what it is given, unless
// told to refuse a solo or to use the base's solo answer.
class FakeParticipant : public PSoloClient {
public:
    // The log is held by reference and shared by several participants, so it keeps the order of
    // calls across them and must outlive each participant that writes to it.
    FakeParticipant(std::string name, std::vector<std::string>& log) : name(std::move(name)), log(log) {}

    // The returned value, not the requested one, is what the manager stores as the mute, so an
    // override here decides what isMuted reports.
    bool applyMute(bool muted) override {
        log.push_back(name + (muted ? "+m" : "-m"));
        return muted;
    }
    bool applySolo(bool soloed) override {
        // The request is logged before it can be refused, so a refused solo still leaves a "+s"
        // entry.
        log.push_back(name + (soloed ? "+s" : "-s"));
        // The hook runs before the answer is returned, so a request made from it reaches the
        // manager in the middle of its propagation.
        if (onSolo) onSolo(soloed);
        if (refuseSolo) return false;
        return useBaseSolo ? PSoloClient::applySolo(soloed) : soloed;
    }

    std::string name;
    std::vector<std::string>& log;
    bool refuseSolo = false;
    bool useBaseSolo = false;
    std::function<void(bool)> onSolo;
};

// Participants named by one letter each, registered in the order given: capitals are solo
// participants, lower case letters mute-only ones (input channels). A spare participant X exists
// unregistered for the cases that add one late.
struct SoloWorld {
    // Creates the participants but registers none, which leaves a case free to link, group or flag
    // them first. Spaces are skipped. The letters must differ, since a repeated one would stand
    // twice in the order but own a single client.
    explicit SoloWorld(const char* names) {
        for (const char* c = names; *c; c++) {
            if (*c == ' ') continue;
            order.push_back(*c);
            clients[*c] = std::make_unique<FakeParticipant>(std::string(1, *c), log);
        }
        // When the names already include X, it is an ordinary participant and no spare is made: "G
        // S T X" gives four clients, all registered by registerAll, while "A B" gives three, of
        // which X stays out of the order.
        if (!clients.count('X')) clients['X'] = std::make_unique<FakeParticipant>("X", log);
    }
    // Unregisters the clients while they still exist. The call for mute-only participants is made
    // for every client, so it must also accept one that is not registered as such, for example the
    // spare X.
    ~SoloWorld() {
        for (auto& [name, client] : clients) {
            if (manager.isSoloParticipant(client.get())) manager.removeParticipant(client.get());
            manager.removeMuteOnlyParticipant(client.get());
        }
    }

    // Runs after a case's setup, so the manager meets participants whose links, groups and
    // restored bits are already in place.
    void registerAll() {
        for (char c : order) {
            if (c >= 'a' && c <= 'z')
                manager.addMuteOnlyParticipant(&p(c));
            else
                manager.addParticipant(&p(c));
        }
    }

    // Uses at() rather than the index operator: an unknown letter throws instead of adding an
    // empty pointer to the map and dereferencing it.
    FakeParticipant& p(char c) { return *clients.at(c); }
    void solo(char c, int32 mode = PSoloManager::kNormal) { manager.changeSolo(&p(c), true, mode); }
    void unsolo(char c) { manager.changeSolo(&p(c), false, PSoloManager::kNormal); }
    void mute(char c) { manager.setMute(&p(c), true); }
    void unmute(char c) { manager.setMute(&p(c), false); }

    // "A:S B:M C:-": soloed and muted per participant, in registration order, the spare last
    // when it was added.
    std::string state() {
        // Works on a copy, so adding X does not alter the registration order. An X that is linked
        // but not registered does not appear in the string, and a case that cares about it has to
        // check it directly.
        std::vector<char> shown = order;
        if (manager.isParticipant(&p('X')) && std::find(order.begin(), order.end(), 'X') == order.end())
            shown.push_back('X');
        std::string out;
        for (char c : shown) {
            if (!out.empty()) out += ' ';
            out += c;
            out += ':';
            const PSoloClient& client = p(c);
            // Both letters are written when both bits are set, as in "A:SM". An expected "A:S"
            // therefore also demands that A is not muted.
            if (client.isSoloed()) out += 'S';
            if (client.isMuted()) out += 'M';
            if (!client.isSoloed() && !client.isMuted()) out += '-';
        }
        return out;
    }

    // Members are destroyed in reverse order of declaration, so the clients go first, while the
    // log they refer to and the manager still exist. Keep the clients last.
    PSoloManager manager;
    std::vector<std::string> log;
    std::vector<char> order;
    std::map<char, std::unique_ptr<FakeParticipant>> clients;
};

class MuteGroupSourcesSwitch {
public:
    // The switch is static and thus shared by all managers and tests. Its old value is read in the
    // initializer list, before the body overwrites it, and the destructor puts it back even if a
    // test leaves its scope early.
    explicit MuteGroupSourcesSwitch(bool on) : previous(PSoloManager::getMuteGroupSources()) {
        PSoloManager::setMuteGroupSources(on);
    }
    ~MuteGroupSourcesSwitch() { PSoloManager::setMuteGroupSources(previous); }

private:
    bool previous;
};

// G is a group channel with the sources S and T routed into it.
void groupChannel(SoloWorld& w) {
    w.p('G').addLink(&w.p('S'));
    w.p('G').addLink(&w.p('T'));
    w.p('G').addMuteFollower(&w.p('S'));
    w.p('G').addMuteFollower(&w.p('T'));
}

TEST(PSoloManagerTest, followsItsRules) {
    struct Case {
        const char* rule;
        const char* participants;
        // May be null when nothing has to be prepared; the loop tests it before calling. The act
        // step is called without such a test and has to be present.
        std::function<void(SoloWorld&)> setUp; // before registration
        std::function<void(SoloWorld&)> act;
        const char* expected;
        bool soloActive;
    };
    const Case cases[] = {
        {"a solo mutes every other participant", "A B C", nullptr, [](SoloWorld& w) { w.solo('A'); },
         "A:S B:M C:M", true},
        {"the user's mutes come back when the solo ends", "A B C", nullptr,
         [](SoloWorld& w) {
             // This mute is the user's and is remembered as such. The solo of A then mutes B and C
             // alike, and when it ends only C is unmuted, which gives "A:- B:M C:-".
             w.mute('B');
             w.solo('A');
             w.unsolo('A');
         },
         "A:- B:M C:-", false},
        {"unmuting a muted participant during a solo solos it", "A B C", nullptr,
         [](SoloWorld& w) {
             w.solo('A');
             w.unmute('B');
         },
         "A:S B:S C:M", true},
        {"muting a soloed participant during a solo un-solos and mutes it", "A B C", nullptr,
         [](SoloWorld& w) {
             w.solo('A');
             w.unmute('B');
             w.mute('B');
         },
         "A:S B:M C:M", true},
        {"muting the only soloed participant ends the solo and mutes it", "A B", nullptr,
         [](SoloWorld& w) {
             // With A the only solo, un-soloing it brings the solo count to zero. That lifts the
             // mute the solo had put on B, while A gets the mute that was asked for.
             w.solo('A');
             w.mute('A');
         },
         "A:M B:-", false},
        {"soloing a source solos the group channel it feeds", "G S T X", groupChannel,
         [](SoloWorld& w) { w.solo('S'); }, "G:S S:S T:M X:M", true},
        {"soloing a group channel solos its sources", "G S T X", groupChannel,
         [](SoloWorld& w) { w.solo('G'); }, "G:S S:S T:S X:M", true},
        {"a group channel stays soloed while another source holds it", "G S T X", groupChannel,
         [](SoloWorld& w) {
             // The first solo switches on S and G, the second adds T. Un-soloing S must leave G on
             // because T still feeds it, and S turns muted rather than neutral since a solo is
             // still active.
             w.solo('S');
             w.solo('T');
             w.unsolo('S');
         },
         "G:S S:M T:S X:M", true},
        // Everything a solo reaches is counted, so its undo must switch off all of it: leaving
        // the unregistered participant soloed would keep a solo active and mute everyone.
        {"un-soloing the origin also un-solos an unregistered participant it reached", "G B",
         [](SoloWorld& w) { w.p('G').addLink(&w.p('X')); },
         [](SoloWorld& w) {
             w.solo('G');
             EXPECT_TRUE(w.p('X').isSoloed());
             w.unsolo('G');
             EXPECT_FALSE(w.p('X').isSoloed());
         },
         "G:- B:-", false},
        {"un-soloing the origin undoes everything its solo switched on", "G S T X", groupChannel,
         [](SoloWorld& w) {
             w.mute('X');
             w.solo('G');
             w.unsolo('G');
         },
         "G:- S:- T:- X:M", false},
        {"a track and its channel solo together", "T C X",
         [](SoloWorld& w) { PSoloClient::joinGroup(&w.p('C'), &w.p('T')); },
         [](SoloWorld& w) { w.solo('T'); }, "T:S C:S X:M", true},
        {"a track and its channel mute together", "T C X",
         [](SoloWorld& w) { PSoloClient::joinGroup(&w.p('C'), &w.p('T')); },
         [](SoloWorld& w) { w.mute('C'); }, "T:M C:M X:-", false},
        {"an exclusive solo replaces all other solos", "A B C D", nullptr,
         [](SoloWorld& w) {
             // Solos with the normal mode add up, so A and B are both on when C arrives. The
             // exclusive solo switches them off, and they then count as ordinary other
             // participants, which is why they end muted like D.
             w.solo('A');
             w.solo('B');
             w.solo('C', PSoloManager::kExclusive);
         },
         "A:M B:M C:S D:M", true},
        {"a user-muted source reached through a link is not soloed", "G S T X", groupChannel,
         [](SoloWorld& w) {
             // The user's mute stops a solo that arrives through a link: without it T would end as
             // "T:S", as in the plain group channel case.
             w.mute('T');
             w.solo('G');
         },
         "G:S S:S T:M X:M", true},
        {"a user-muted member of the origin's group is soloed", "T C X",
         [](SoloWorld& w) { PSoloClient::joinGroup(&w.p('C'), &w.p('T')); },
         [](SoloWorld& w) {
             // Here the user's mute gives way, unlike the link case above, because T and C form
             // one group and the solo starts in it.
             w.mute('T');
             w.solo('C');
         },
         "T:S C:S X:M", true},
        {"a solo-defeated participant is not muted by a solo", "A D",
         [](SoloWorld& w) { w.p('D').setSoloDefeat(true); }, [](SoloWorld& w) { w.solo('A'); }, "A:S D:-",
         true},
        {"a solo-defeated participant keeps its own mute through solo changes", "A D",
         [](SoloWorld& w) { w.p('D').setSoloDefeat(true); },
         [](SoloWorld& w) {
             w.mute('D');
             w.solo('A');
             w.unsolo('A');
         },
         "A:- D:M", false},
        {"a resync during a solo unmutes a solo-defeated participant", "A D",
         [](SoloWorld& w) { w.p('D').setSoloDefeat(true); },
         [](SoloWorld& w) {
             // The same steps without the resync keep D's mute. The resync works mutes out afresh
             // from the active solo, and a solo does not mute a solo-defeated participant, so D
             // ends unmuted.
             w.mute('D');
             w.solo('A');
             w.manager.resyncAll();
         },
         "A:S D:-", true},
        {"with the switch on, muting a group channel mutes its sources", "G S T X", groupChannel,
         [](SoloWorld& w) {
             // The guard lives until the end of this lambda, so the mute has to be requested
             // inside it. The state is read later, after the switch has its old value again.
             MuteGroupSourcesSwitch on(true);
             w.mute('G');
         },
         "G:M S:M T:M X:-", false},
        {"with the switch off, muting a group channel mutes it alone", "G S T X", groupChannel,
         [](SoloWorld& w) {
             MuteGroupSourcesSwitch off(false);
             w.mute('G');
         },
         "G:M S:- T:- X:-", false},
        {"a resync brings mutes in line with restored solo bits", "A B C",
         [](SoloWorld& w) {
             // Registration happens between this step and the next, so the participants are added
             // while the manager is suspended. The resync comes only after the suspension is
             // lifted.
             w.manager.setSuspended(true);
             w.p('A').setSoloFlags(PSoloClient::kSoloed);
             // B carries only the user's mute and C no bit at all, yet both end muted: the
             // restored solo bit of A is enough for the resync to treat a solo as active.
             w.p('B').setSoloFlags(PSoloClient::kUserMute);
         },
         [](SoloWorld& w) {
             w.manager.setSuspended(false);
             w.manager.resyncAll();
         },
         "A:S B:M C:M", true},
        {"a resync without solo restores the user mutes", "A B",
         [](SoloWorld& w) {
             w.manager.setSuspended(true);
             // Each participant has just one of the two mute bits. The resync goes by the user's
             // mute, so A, not muted so far, becomes muted, and the bare muted bit of B is
             // dropped.
             w.p('A').setSoloFlags(PSoloClient::kUserMute);
             w.p('B').setSoloFlags(PSoloClient::kMuted);
         },
         [](SoloWorld& w) {
             w.manager.setSuspended(false);
             w.manager.resyncAll();
         },
         "A:M B:-", false},
        {"the mute shown when the first solo starts is the one that comes back", "A B",
         [](SoloWorld& w) {
             w.manager.setSuspended(true);
             // The same bare muted bit as in the case before, but no resync follows. The first
             // solo takes the mute it finds on B as the user's, and so B is muted again after the
             // solo ends.
             w.p('B').setSoloFlags(PSoloClient::kMuted);
         },
         [](SoloWorld& w) {
             w.manager.setSuspended(false);
             w.solo('A');
             w.unsolo('A');
         },
         "A:- B:M", false},
        {"Unmute All does nothing during a solo", "A B C", nullptr,
         [](SoloWorld& w) {
             // Unmuting B or C singly at this point would solo them. Unmute All must not do that,
             // so the solo and the mutes all stay as they are.
             w.mute('C');
             w.solo('A');
             w.manager.unmuteAll();
         },
         "A:S B:M C:M", true},
        {"Unmute All without a solo unmutes everyone", "A B c", nullptr,
         [](SoloWorld& w) {
             w.mute('A');
             w.mute('B');
             // The lower case letter makes this a mute-only participant, so the case also shows
             // that Unmute All reaches those.
             w.mute('c');
             w.manager.unmuteAll();
         },
         "A:- B:- c:-", false},
        {"Deactivate All Solo ends every solo and restores the user mutes", "A B C", nullptr,
         [](SoloWorld& w) {
             w.mute('C');
             w.solo('A');
             w.solo('B');
             w.manager.deactivateAllSolo();
         },
         "A:- B:- C:M", false},
        {"a removed and re-added soloed participant is soloed again", "A B C", nullptr,
         [](SoloWorld& w) {
             // Removal keeps the participant's own solo bit but takes it out of the count, so no
             // solo is active in between. Adding it again reads that bit and starts the solo anew,
             // muting B and C.
             w.solo('A');
             EXPECT_TRUE(w.manager.removeParticipant(&w.p('A')));
             EXPECT_TRUE(w.p('A').isSoloed());
             EXPECT_FALSE(w.manager.isSoloActive());
             w.manager.addParticipant(&w.p('A'));
         },
         "A:S B:M C:M", true},
        {"an input channel is muted by the user but never by a solo", "A b", nullptr,
         [](SoloWorld& w) {
             // The false answer tells the caller that a mute-only participant took no solo.
             EXPECT_FALSE(w.manager.changeSolo(&w.p('b'), true, PSoloManager::kNormal));
             w.solo('A');
         },
         "A:S b:-", true},
        {"an input channel can be muted during a solo", "A b", nullptr,
         [](SoloWorld& w) {
             w.solo('A');
             // For a mute-only participant the mute is applied directly, also during a solo,
             // because it has no solo that could be switched off instead.
             w.mute('b');
         },
         "A:S b:M", true},
        {"a participant added during a solo is muted", "A B", nullptr,
         [](SoloWorld& w) {
             w.solo('A');
             w.manager.addParticipant(&w.p('X'));
         },
         "A:S B:M X:M", true},
        // Clearing the restored mute bit and handing it to setMute would leave X audible: during
        // a solo setMute only tries to un-solo, and X is not soloed.
        {"a muted participant added during a solo stays muted", "A B", nullptr,
         [](SoloWorld& w) {
             w.solo('A');
             w.p('X').setSoloFlags(PSoloClient::kMuted);
             w.manager.addParticipant(&w.p('X'));
         },
         "A:S B:M X:M", true},
        // A solo-defeated participant keeps its own mute through a solo: it is applied and kept
        // as the user's, so that a later resync does not drop it.
        {"a muted solo-defeated participant added during a solo keeps its own mute", "A B", nullptr,
         [](SoloWorld& w) {
             w.solo('A');
             w.p('X').setSoloFlags(PSoloClient::kMuted | PSoloClient::kSoloDefeat);
             // Drops the entries of A's solo, so that the check below sees only what adding X
             // causes: one mute call for X, no solo call, and no repeated call to A or B.
             w.log.clear();
             w.manager.addParticipant(&w.p('X'));
             EXPECT_EQ(w.log, std::vector<std::string>({"X+m"}));
             w.unsolo('A');
             // Ending the solo alone would not prove that the mute was kept as the user's. The
             // resync would drop a mute held only in the muted bit.
             w.manager.resyncAll();
         },
         "A:- B:- X:M", false},
        {"a user-muted participant added without a solo is muted", "A", nullptr,
         [](SoloWorld& w) {
             // Only the user's mute is set, not the muted bit, so adding X has to derive the shown
             // mute from it.
             w.p('X').setSoloFlags(PSoloClient::kUserMute);
             w.manager.addParticipant(&w.p('X'));
         },
         "A:- X:M", false},
        // A base answer of a fixed true would keep the participant soloed for good.
        {"a participant with the base solo answer can be un-soloed", "A B",
         [](SoloWorld& w) { w.p('A').useBaseSolo = true; },
         [](SoloWorld& w) {
             w.solo('A');
             w.unsolo('A');
         },
         "A:- B:-", false},
        // Counting the request instead of the answer would leave a solo active with nothing
        // soloed, muting everyone.
        {"a refused solo leaves no solo active", "A B", [](SoloWorld& w) { w.p('A').refuseSolo = true; },
         [](SoloWorld& w) { w.solo('A'); }, "A:- B:-", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        // A new world per case keeps solos, mutes and log entries of one rule out of the next.
        SoloWorld w(c.participants);
        if (c.setUp) c.setUp(w);
        w.registerAll();
        c.act(w);
        const std::string state = w.state();
        EXPECT_EQ(state, c.expected);
        EXPECT_EQ(w.manager.isSoloActive(), c.soloActive);
        EXPECT_EQ(w.manager.updateSoloIndicator()->getValue(), c.soloActive ? 1 : 0);
        // The expected mute indicator is worked out from the participants' bits, as the table has
        // no column for it. A client the manager does not know, such as an unused X, must not
        // count.
        bool anyMuted = false;
        for (auto& [name, client] : w.clients)
            if (w.manager.isParticipant(client.get()) && client->isMuted()) anyMuted = true;
        EXPECT_EQ(w.manager.updateMuteIndicator()->getValue(), anyMuted ? 1 : 0);
        EXPECT_GE(w.manager.getSoloCount(), 0);
    }
}

TEST(PSoloManagerTest, callsNobodyForARequestThatChangesNoBit) {
    SoloWorld w("A B");
    w.registerAll();
    w.solo('A');
    // From here on the log shows only the three redundant requests: A is already soloed, B is
    // already muted and not soloed, and A is not muted.
    w.log.clear();
    w.solo('A');
    w.mute('B');
    w.unmute('A');
    EXPECT_TRUE(w.log.empty());
}

TEST(PSoloManagerTest, storesTheMuteTheParticipantTook) {
    // Answers every mute with false. As A is soloed and this participant is the only other one,
    // storing the request instead of the answer would turn the mute indicator on.
    struct StubbornParticipant : PSoloClient {
        bool applyMute(bool) override { return false; }
    } stubborn;
    SoloWorld w("A");
    w.registerAll();
    w.manager.addParticipant(&stubborn);
    w.solo('A');
    EXPECT_FALSE(stubborn.isMuted());
    EXPECT_FALSE(w.manager.updateMuteIndicator()->getValue());
    // The world's destructor unregisters only its own clients, so this one has to be taken out by
    // hand before the manager goes.
    w.manager.removeParticipant(&stubborn);
}

TEST(PSoloManagerTest, soloCountNeverGoesBelowZero) {
    SoloWorld w("G S T");
    groupChannel(w);
    w.registerAll();
    // Switches on S and G, both of which are counted. The two calls below take them back one at a
    // time, so the un-solo and the deactivation after them find nothing left. Subtracting the
    // recorded solo again would take the count below zero.
    w.solo('S');
    w.manager.setSolo(&w.p('G'), false);
    w.manager.setSolo(&w.p('S'), false);
    w.unsolo('S');
    w.manager.deactivateAllSolo();
    EXPECT_EQ(w.manager.getSoloCount(), 0);
    EXPECT_FALSE(w.manager.isSoloActive());
}

// A participant whose solo change asks for another participant's un-solo (as a plug-in's
// "SoloOff" does) while the propagation runs: the request waits and is carried out as asked.
TEST(PSoloManagerTest, aRequestMadeDuringAPropagationKeepsItsState) {
    SoloWorld w("A B C");
    w.registerAll();
    w.solo('B');
    // Called from inside A's applySolo, so the manager is still propagating. The test on the
    // argument keeps an un-solo of A from sending the request again.
    w.p('A').onSolo = [&w](bool soloed) {
        if (soloed) w.manager.setSolo(&w.p('B'), false);
    };
    w.manager.setSolo(&w.p('A'), true);
    EXPECT_TRUE(w.p('A').isSoloed());
    EXPECT_FALSE(w.p('B').isSoloed());
    // B's solo counted one, A's made it two, and the waiting request took B's off again. Had that
    // request been carried out with A's state, B would still be soloed and the count would be two.
    EXPECT_EQ(w.manager.getSoloCount(), 1);
}

TEST(PSoloManagerTest, marksItselfBusyWhileItUndoesASolo) {
    SoloWorld w("G S T");
    groupChannel(w);
    w.registerAll();
    bool busySeen = false;
    // Only the un-solo call is looked at, so the flag proves both that undoing G's solo reaches S
    // and that the manager is busy at that moment.
    w.p('S').onSolo = [&](bool soloed) {
        if (!soloed) busySeen = w.manager.isBusy();
    };
    w.solo('G');
    w.unsolo('G');
    EXPECT_TRUE(busySeen);
    EXPECT_FALSE(w.manager.isBusy());
}

// A routing loop (each channel linked to the other) ends, also when a track and its channel
// both refuse the solo, which would otherwise queue each other without end.
TEST(PSoloManagerTest, aRoutingLoopEnds) {
    SoloWorld w("A B C");
    w.p('A').addLink(&w.p('B'));
    w.p('B').addLink(&w.p('A'));
    // A participant that refuses never gains the soloed bit, so that bit alone cannot show that
    // the propagation has already been there.
    w.p('B').refuseSolo = true;
    w.p('C').refuseSolo = true;
    PSoloClient::joinGroup(&w.p('C'), &w.p('B'));
    w.registerAll();
    // The solo goes from A over the link to B and through the group to C. Both refuse, so only A
    // counts and the other two are muted.
    w.solo('A');
    EXPECT_EQ(w.state(), "A:S B:M C:M");
    // C refuses again, so nothing is gained, but A's solo and the count of one must survive the
    // attempt.
    w.solo('C');
    EXPECT_EQ(w.state(), "A:S B:M C:M");
    EXPECT_EQ(w.manager.getSoloCount(), 1);
}

TEST(PSoloManagerTest, indicatorEditsCancelSolosAndMutes) {
    SoloWorld w("A B");
    w.registerAll();
    w.solo('A');
    UValue* soloDisplay = w.manager.updateSoloIndicator();
    EXPECT_EQ(soloDisplay->getController(), &w.manager);
    EXPECT_EQ(soloDisplay->getTag(), PSoloManager::kSoloIndicatorTag);
    soloDisplay->setValue(0);
    // The manager is the value's controller, so this edit notice reaches it and makes it end the
    // solos. The same value object then shows 0 again.
    soloDisplay->valueEdited();
    EXPECT_EQ(w.state(), "A:- B:-");
    EXPECT_EQ(soloDisplay->getValue(), 0);

    // No solo is active any more, so this is a plain mute by the user, which the edit of the mute
    // indicator below can cancel.
    w.mute('B');
    UValue* muteDisplay = w.manager.updateMuteIndicator();
    EXPECT_EQ(muteDisplay->getTag(), PSoloManager::kMuteIndicatorTag);
    EXPECT_EQ(muteDisplay->getValue(), 1);
    muteDisplay->setValue(0);
    muteDisplay->valueEdited();
    EXPECT_EQ(w.state(), "A:- B:-");
    EXPECT_EQ(muteDisplay->getValue(), 0);
}

// Participants and their lists.

TEST(PSoloClientTest, linksPointBothWaysAndEmptiedListsGo) {
    std::vector<std::string> log;
    FakeParticipant g("G", log), s("S", log);
    g.addLink(&s);
    // A repeated link and a link to itself are both ignored, so the list keeps one entry and a
    // single removeLink empties it.
    g.addLink(&s);
    g.addLink(&g);
    ASSERT_NE(g.getLinks(), nullptr);
    EXPECT_EQ(g.getLinks()->size(), 1u);
    ASSERT_NE(s.getLinkedBy(), nullptr);
    EXPECT_EQ(s.getLinkedBy()->front(), &g);
    g.removeLink(&s);
    // An empty list is given as null rather than as a list of size zero, so callers have to test
    // the pointer first.
    EXPECT_EQ(g.getLinks(), nullptr);
    EXPECT_EQ(s.getLinkedBy(), nullptr);
}

TEST(PSoloClientTest, aGroupOfOneIsDissolved) {
    std::vector<std::string> log;
    FakeParticipant channel("C", log), track("T", log), other("O", log);
    PSoloClient::joinGroup(&channel, &track);
    ASSERT_NE(channel.getGroup(), nullptr);
    // Members share one group object, which is why comparing the pointers is enough.
    EXPECT_EQ(channel.getGroup(), track.getGroup());
    EXPECT_EQ(channel.getGroup()->size(), 2u);
    EXPECT_TRUE(track.isInGroup(&channel));
    // Moving the track to another channel takes it out of the first group.
    PSoloClient::joinGroup(&other, &track);
    EXPECT_EQ(channel.getGroup(), nullptr);
    EXPECT_EQ(track.getGroup(), other.getGroup());
    // Either member may be asked to let the other go. As one member would remain, the group ends
    // for both.
    other.leaveGroup(&track);
    EXPECT_EQ(track.getGroup(), nullptr);
    EXPECT_EQ(other.getGroup(), nullptr);
}

// A destroyed participant leaves nobody pointing at it: not its links, its group, the
// participants it follows when muted, nor the manager.
TEST(PSoloClientTest, aDestroyedParticipantLeavesNoPointerBehind) {
    std::vector<std::string> log;
    PSoloManager* manager = PSoloManager::instance();
    ASSERT_NE(manager, nullptr);
    // These two outlive the inner block; S and T are destroyed at its end, which is what leaves G
    // and C to be examined.
    FakeParticipant g("G", log), c("C", log);
    {
        FakeParticipant s("S", log), t("T", log);
        g.addLink(&s);
        s.addLink(&c);
        g.addMuteFollower(&s);
        PSoloClient::joinGroup(&c, &t);
        manager->addParticipant(&s);
        manager->addParticipant(&g);
        manager->addParticipant(&c);
        manager->addParticipant(&t);
        // The solo of S reaches G, which links to it, C, to which it links, and T through C's
        // group. Four participants are soloed, and two of them remain after the block.
        manager->changeSolo(&s, true, PSoloManager::kNormal);
        EXPECT_TRUE(g.isSoloed());
        EXPECT_TRUE(c.isSoloed());
        EXPECT_TRUE(t.isSoloed());
    }
    EXPECT_EQ(g.getLinks(), nullptr);
    EXPECT_EQ(g.getMuteFollowers(), nullptr);
    EXPECT_EQ(c.getLinkedBy(), nullptr);
    // Unlike leaving a group, destruction of the other member leaves C in a group of one, so the
    // pointer is not null here.
    EXPECT_EQ(c.getGroup()->size(), 1u);
    // The solo lost its origin: it is no longer undone as one, and only what is left counts.
    EXPECT_TRUE(manager->getLastSoloAction().empty());
    EXPECT_EQ(manager->getSoloCount(), 2);
    log.clear();
    // During a solo a mute first un-solos, hence the two entries in this order. C is not called
    // and stays soloed, because the record that tied it to G's solo went with S.
    manager->setMute(&g, true);
    EXPECT_EQ(log, std::vector<std::string>({"G-s", "G+m"}));
    EXPECT_TRUE(c.isSoloed());
    // The manager here is the shared instance, so the local participants are taken out to leave no
    // solo behind for other tests.
    manager->removeParticipant(&c);
    manager->removeParticipant(&g);
    EXPECT_FALSE(manager->isSoloActive());
}

// Commands, the class id and the start-up and shut-down steps.

TEST(PSoloManagerTest, answersItsEditCommands) {
    struct Case {
        const char8* message;
        const char8* category; // null: no "Action"
        const char8* name;
        // 1 means the command is the manager's own, even when it has no effect, as with Unmute All
        // during a solo. 0 means another command, category or message, and -1 that the message
        // carries no action.
        int32 answer;
        const char* after;
    } cases[] = {
        {GAction::kCanInterpretMessage, "Edit", PSoloManager::kDeactivateAllSolo, 1, "A:S B:M"},
        {GAction::kCanInterpretMessage, "Edit", PSoloManager::kUnmuteAll, 1, "A:S B:M"},
        {GAction::kInterpretMessage, "Edit", PSoloManager::kDeactivateAllSolo, 1, "A:- B:-"},
        {GAction::kInterpretMessage, "Edit", PSoloManager::kUnmuteAll, 1, "A:S B:M"}, // nothing during a solo
        {GAction::kInterpretMessage, "Edit", "Copy", 0, "A:S B:M"},
        {GAction::kInterpretMessage, "Mixer", PSoloManager::kUnmuteAll, 0, "A:S B:M"},
        {GAction::kInterpretMessage, nullptr, nullptr, -1, "A:S B:M"},
        {GAction::kCanInterpretMessage, nullptr, nullptr, -1, "A:S B:M"},
        {"Other", "Edit", PSoloManager::kUnmuteAll, 0, "A:S B:M"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.message << " " << (c.name ? c.name : "(none)"));
        SoloWorld w("A B");
        w.registerAll();
        // Each row starts from "A:S B:M", so a row whose last column still shows that has changed
        // nothing; the rows that only ask whether a command is understood rely on this.
        w.solo('A');
        FMessage message(c.message);
        GAction* action = c.category ? new GAction(c.category, c.name) : nullptr;
        if (action) message.setObject(GAction::kActionAttribute, action, 0);
        EXPECT_EQ(w.manager.handleMessage(&message), c.answer);
        EXPECT_EQ(w.state(), c.after);
        if (action) action->release();
    }
}

TEST(PSoloManagerTest, theCommandManagerHandsItsCommandsToTheManager) {
    ASSERT_TRUE(PSoloManager::startup());
    PSoloManager* manager = PSoloManager::instance();
    GCommandManager* commands = GCommandManager::instance();
    EXPECT_NE(commands->findCommand("Edit", PSoloManager::kDeactivateAllSolo), nullptr);
    EXPECT_NE(commands->findCommand("Edit", PSoloManager::kUnmuteAll), nullptr);
    std::vector<std::string> log;
    FakeParticipant a("A", log), b("B", log);
    manager->addParticipant(&a);
    manager->addParticipant(&b);
    manager->changeSolo(&a, true, PSoloManager::kNormal);
    auto* action = new GAction("Edit", PSoloManager::kDeactivateAllSolo);
    // With false the command is only offered, so it is answered with 1 but A stays soloed. With
    // true it is carried out.
    EXPECT_EQ(GAction::send(action, false), 1);
    EXPECT_TRUE(a.isSoloed());
    EXPECT_EQ(GAction::send(action, true), 1);
    EXPECT_FALSE(a.isSoloed());
    EXPECT_FALSE(b.isMuted());
    action->release();
    // Both participants are locals registered with the shared manager, so they leave it before it
    // is terminated.
    manager->removeParticipant(&a);
    manager->removeParticipant(&b);
    // The shut-down step takes the manager out of the command targets before it goes.
    ASSERT_TRUE(PSoloManager::terminate());
    EXPECT_EQ(PSoloManager::peekInstance(), nullptr);
    auto* again = new GAction("Edit", PSoloManager::kUnmuteAll);
    // With the manager gone from the targets nobody takes the command, so the answer is 0.
    EXPECT_EQ(GAction::send(again, false), 0);
    again->release();
}

TEST(PSoloManagerTest, itsClassIdGivesThePublishedSoloModeInterface) {
    ClassFactory* factory = ClassFactory::instance();
    ASSERT_NE(factory, nullptr);
    FUnknown* created = factory->createInstance(ISoloMode::iid);
    ASSERT_NE(created, nullptr);
    PSoloManager* manager = PSoloManager::instance();
    // The cast matters: the interface part of an object may lie at another address than the object
    // itself, so the pointers are compared as the same interface type.
    EXPECT_EQ(created, static_cast<ISoloMode*>(manager));
    auto* mode = static_cast<ISoloMode*>(created);
    EXPECT_EQ(mode->getSoloMode(), PSoloManager::kNormal);
    mode->setSoloMode(PSoloManager::kExclusive);
    EXPECT_EQ(manager->getSoloMode(), PSoloManager::kExclusive);
    // The instance is shared, so an exclusive mode left here would change how default mode solos
    // behave in later code.
    mode->setSoloMode(PSoloManager::kNormal);
    void* again = nullptr;
    ASSERT_EQ(manager->queryInterface(ISoloMode::iid, &again), kResultOk);
    EXPECT_EQ(again, created);
    // No reference is counted: the manager survives any number of releases.
    EXPECT_EQ(created->release(), 1u);
    EXPECT_EQ(created->release(), 1u);
    EXPECT_EQ(PSoloManager::instance(), manager);
}

// Mode 0 of changeSolo takes the manager's solo mode.
TEST(PSoloManagerTest, theDefaultModeIsTheSoloMode) {
    SoloWorld w("A B");
    w.registerAll();
    w.solo('A');
    w.manager.setSoloMode(PSoloManager::kExclusive);
    w.manager.changeSolo(&w.p('B'), true, PSoloManager::kDefaultMode);
    // The normal mode would have kept A and given "A:S B:S"; A being muted shows that the
    // exclusive mode was taken from the manager.
    EXPECT_EQ(w.state(), "A:M B:S");
}

} // namespace
