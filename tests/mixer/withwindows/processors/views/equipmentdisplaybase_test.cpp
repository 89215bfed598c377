// The equipment display base: the grid colours' fade with the display's size, the axis mapping,
// the grid labels, the hold threshold of the popup, the copy, and the hover and focus reports to
// the strip's container.
#include "sequencer/mixer/processors/views/equipmentdisplaybase.h"
#include "tests/mixer/withwindows/processors/views/displaytesting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using EquipmentDisplayBaseTest = DisplayTest;

EquipmentDisplayBase* makeBase(int32 width, int32 height, IController* controller = nullptr) {
    return new EquipmentDisplayBase(URect(FRect(0, 0, width, height)), controller, u"display");
}

TEST_F(EquipmentDisplayBaseTest, gridColoursFadeInWithTheClientSize) {
    struct Case {
        int32 width, height;
        double x0, x1, y0, y1; // the ramp factors of the four classes
    };
    const Case cases[] = {
        {400, 300, 0.75 * 350 / 450, 0.75 * 200 / 400, 0.75, 0.75 * 120 / 180},
        {50, 90, 0, 0, 0, 0},
        {40, 60, 0, 0, 0, 0},
        {700, 400, 0.75, 0.75, 0.75, 0.75},
        {275, 165, 0.375, 0.75 * 75 / 400, 0.375, 0},
    };
    for (const Case& c : cases) {
        EquipmentDisplayBase* display = makeBase(c.width, c.height);
        const double factors[4] = {c.x0, c.x1, c.y0, c.y1};
        GridLineColor* colours[4] = {display->getXColor(0), display->getXColor(1), display->getYColor(0),
                                     display->getYColor(1)};
        for (int32 i = 0; i < 4; ++i) {
            ASSERT_NE(colours[i], nullptr);
            const double base = colours[i]->getBaseAlpha();
            EXPECT_NEAR(base, 0.5, 0.001) << "the default colour text's opacity";
            EXPECT_EQ(colours[i]->alpha, uint16(int32(factors[i] * base * 65535)))
                << c.width << "x" << c.height << " class " << i;
            EXPECT_EQ(EquipmentDisplayBase::isVisibleColor(colours[i]), factors[i] * base > 0.01)
                << c.width << "x" << c.height << " class " << i;
        }
        display->release();
    }
}

TEST_F(EquipmentDisplayBaseTest, marginsShrinkTheClientAndRefadeTheGrid) {
    EquipmentDisplayBase* display = makeBase(440, 240);
    display->setMargins(20, 20, 20, 20);
    EXPECT_EQ(display->getClientWidth(), 400);
    EXPECT_EQ(display->getClientHeight(), 200);
    EXPECT_TRUE(display->hasMargins());
    EXPECT_EQ(display->getXColor(0)->alpha,
              uint16(int32(0.75 * 350 / 450 * display->getXColor(0)->getBaseAlpha() * 65535)));
    display->setMargins(0, 0, 10, 10);
    EXPECT_FALSE(display->hasMargins()) << "only a left or top margin moves the client origin";
    display->release();
}

TEST_F(EquipmentDisplayBaseTest, valuesMapToPixelsOnBothKinds) {
    EquipmentDisplayBase* display = makeBase(301, 201);
    display->setLogRange(20, 20000);
    display->setLinearRange(-60, 0);
    struct Case {
        int32 value, kind, x, y;
    };
    const Case cases[] = {
        {1000, EquipmentDisplayBase::kLogarithmic, 170, 113},  {20, EquipmentDisplayBase::kLogarithmic, 0, 0},
        {20000, EquipmentDisplayBase::kLogarithmic, 300, 200}, {-60, EquipmentDisplayBase::kLinear, 0, 201},
        {-30, EquipmentDisplayBase::kLinear, 150, 100},        {0, EquipmentDisplayBase::kLinear, 301, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(display->valueToX(c.value, c.kind), c.x) << c.value << " kind " << c.kind;
        EXPECT_EQ(display->valueToY(c.value, c.kind), c.y) << c.value << " kind " << c.kind;
    }
    EXPECT_NEAR(display->xToValue(150, EquipmentDisplayBase::kLogarithmic), 20 * std::pow(10.0, 1.5), 0.01);
    EXPECT_FLOAT_EQ(display->xToValue(0, EquipmentDisplayBase::kLinear), 0.f)
        << "the linear inverse runs from the maximum";
    EXPECT_FLOAT_EQ(display->xToValue(301, EquipmentDisplayBase::kLinear), -60.f);
    display->release();
}

TEST_F(EquipmentDisplayBaseTest, labelsDependOnTheKindNotTheAxis) {
    struct Case {
        int32 value, kind;
        const char* text;
    };
    const Case cases[] = {
        {1000, EquipmentDisplayBase::kLogarithmic, "1 k"},
        {999, EquipmentDisplayBase::kLogarithmic, "999"},
        {20000, EquipmentDisplayBase::kLogarithmic, "20 k"},
        {1999, EquipmentDisplayBase::kLogarithmic, "1 k"},
        {0, EquipmentDisplayBase::kLinear, "0"},
        {5, EquipmentDisplayBase::kLinear, "+5"},
        {-5, EquipmentDisplayBase::kLinear, "-5"},
    };
    for (const Case& c : cases) {
        String text;
        EquipmentDisplayBase::labelText(c.value, c.kind, text);
        EXPECT_STREQ(text.text8(), c.text) << c.value;
    }
}

TEST_F(EquipmentDisplayBaseTest, theDragThresholdShrinksWithTheHold) {
    struct Case {
        double distance;
        int64 elapsed;
        bool passed;
    };
    const Case cases[] = {
        {90, 0, true},     {89.9, 0, false}, {40, 100, true},   {39.9, 100, false}, {10, 200, true},
        {9.9, 200, false}, {1, 300, true},   {0.9, 300, false}, {1, 5000, true},    {0, 5000, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EquipmentDisplayBase::dragThresholdPassed(c.distance, c.elapsed), c.passed)
            << c.distance << " px after " << c.elapsed << " ms";
}

TEST_F(EquipmentDisplayBaseTest, aCopySharesTheGridAndHoldsTheController) {
    values->publishCompressor();
    const int32 before = values->getRefCount();
    EquipmentDisplayBase* display = makeBase(300, 200, values->getController());
    display->setMargins(10, 10, 10, 10);
    display->setLogRange(20, 20000);
    display->addXGridLine(1000, 0);
    display->setPopupTemplate("Popup");
    EXPECT_GT(values->getRefCount(), before) << "the display holds its controller";
    auto* copy = static_cast<EquipmentDisplayBase*>(display->clone());
    EXPECT_EQ(copy->getXColor(0), display->getXColor(0)) << "the grid colours are shared";
    EXPECT_EQ(copy->valueToX(1000, EquipmentDisplayBase::kLogarithmic),
              display->valueToX(1000, EquipmentDisplayBase::kLogarithmic));
    EXPECT_TRUE(copy->hasPopupTemplate());
    EXPECT_EQ(copy->getDisplayController(), values->getController());
    display->release();
    EXPECT_NE(copy->getXColor(0), nullptr);
    EXPECT_GT(copy->getXColor(0)->getRefCount(), 0);
    copy->release();
    EXPECT_EQ(values->getRefCount(), before) << "both references are given back";
}

// A strip container that notes what its participants report.
class NotingContainer : public UView, public IFocusParticipantContainer {
public:
    NotingContainer() : UView(URect(FRect(0, 0, 300, 300)), u"strip") {}
    void participantRegistered(UFocusParticipant*, bool on) override {
        log.push_back(on ? "registered" : "unregistered");
    }
    void participantHovered(UFocusParticipant*, bool on) override {
        log.push_back(on ? "hover on" : "hover off");
    }
    void participantSelected(UFocusParticipant*, bool on) override {
        log.push_back(on ? "selected" : "deselected");
    }
    void participantMoved(UFocusParticipant*, const UPoint&) override { log.push_back("moved"); }
    std::vector<std::string> log;
};

TEST_F(EquipmentDisplayBaseTest, hoverAndFocusReachTheStripContainerAndDirtyTheLayers) {
    auto* strip = new NotingContainer;
    window->addSubView(strip);
    EquipmentDisplayBase* display = makeBase(120, 60);
    strip->addSubView(display);
    EXPECT_EQ(strip->log, (std::vector<std::string>{"registered"}));
    strip->log.clear();

    display->onMouseEnter(UPoint(5, 5));
    EXPECT_TRUE(display->isHovered());
    display->onMouseMove(UPoint(6, 5));
    display->onMouseExit(UPoint(200, 5));
    EXPECT_FALSE(display->isHovered());
    display->onFocusGained();
    display->onFocusLost();
    EXPECT_EQ(strip->log, (std::vector<std::string>{"hover on", "moved", "hover on", "hover off", "selected",
                                                    "deselected"}));
    EXPECT_EQ(display->getDirtyBits(), EquipmentDisplayBase::kScaleDirty | EquipmentDisplayBase::kCurveDirty);

    URect outline;
    display->getFocusParticipant().getOutline(outline);
    EXPECT_EQ(outline.rect, FRect(-4, -4, 124, 64));

    strip->log.clear();
    strip->removeSubView(display);
    EXPECT_EQ(strip->log, (std::vector<std::string>{"unregistered"}));
    display->release();
}

TEST_F(EquipmentDisplayBaseTest, noControllerOpensNoPopup) {
    EquipmentDisplayBase* display = place(makeBase(120, 60));
    display->setPopupTemplate("Popup");
    held.events.buttons = HeldButton::kLeft;
    controller.setMouseEvent(UPoint(0, 0), HeldButton::kLeft);
    EXPECT_FALSE(display->openPopup(false));
    EXPECT_EQ(desktop->getWindowCount(), 1);
}

} // namespace
