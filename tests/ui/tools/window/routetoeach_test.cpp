// How an edit controller hands a message to its units and a unit to its viewers: the active one
// first, -1 and 1 end the walk, after 2 the rest only hear it, and one taken out while the
// message goes round (and released by its owner) is not asked any more.
#include "sequencer/ui/tools/window/geditunitcontroller.h"

#include "sequencer/foundation/messages/fmessage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Answers its value, notes that it was asked, and may take another handler out of the list.
struct RoutedHandler {
    int32 handleMessage(FMessage*) {
        heard->push_back(name);
        if (takesOut && list) list->erase(std::find(list->begin(), list->end(), takesOut));
        return answer;
    }
    char name = '?';
    int32 answer = 0;
    std::string* heard = nullptr;
    std::vector<RoutedHandler*>* list = nullptr;
    RoutedHandler* takesOut = nullptr;
};

} // namespace

TEST(RouteToEach, theFirstIsAskedThenTheOthersUntilOneEndsTheWalk) {
    struct Case {
        const char* behaviour;
        int32 answers[3]; // of a, b, c
        int first;        // index of the first handler, -1 for none
        const char* heard;
        int32 result;
    };
    const Case cases[] = {
        {"nobody answers", {0, 0, 0}, -1, "abc", 0},
        {"the first is asked first", {0, 0, 0}, 1, "bac", 0},
        {"1 ends the walk", {0, 1, 0}, -1, "ab", 1},
        {"-1 ends the walk", {-1, 0, 0}, 2, "ca", -1},
        {"after 2 the rest only hear it", {2, 1, 0}, -1, "abc", 2},
        {"the first's 1 ends it at once", {0, 0, 1}, 2, "c", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        std::string heard;
        RoutedHandler handlers[3];
        std::vector<RoutedHandler*> list;
        for (int i = 0; i < 3; ++i) {
            handlers[i].name = char('a' + i);
            handlers[i].answer = c.answers[i];
            handlers[i].heard = &heard;
            list.push_back(&handlers[i]);
        }
        FMessage message("Interpret");
        EXPECT_EQ(routeToEach(&message, c.first < 0 ? nullptr : &handlers[c.first], list), c.result);
        EXPECT_EQ(heard, c.heard);
    }
}

TEST(RouteToEach, oneTakenOutWhileTheMessageGoesRoundIsNotAsked) {
    // A viewer that closes another viewer of its unit while it answers: the unit releases the
    // closed one, so asking it afterwards would reach a freed object.
    std::string heard;
    RoutedHandler handlers[3];
    std::vector<RoutedHandler*> list;
    for (int i = 0; i < 3; ++i) {
        handlers[i].name = char('a' + i);
        handlers[i].heard = &heard;
        list.push_back(&handlers[i]);
    }
    handlers[0].list = &list;
    handlers[0].takesOut = &handlers[1];
    FMessage message("Interpret");
    EXPECT_EQ(routeToEach(&message, static_cast<RoutedHandler*>(nullptr), list), 0);
    EXPECT_EQ(heard, "ac");
    ASSERT_EQ(list.size(), 2u);
}
