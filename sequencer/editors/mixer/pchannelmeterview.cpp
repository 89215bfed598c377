/*
 * Draws a level meter as one-pixel rows, lit from the bottom. draw() takes the number of lit rows
 * from the bound value through PMeterScale and each row's colour from the installed
 * CBreakPointSet, so the level decides how many rows light up but not their colours.
 */
#include "sequencer/editors/mixer/pchannelmeterview.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/editors/mixer/cbreakpointset.h"
#include "sequencer/editors/mixer/pmeterscale.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/graphics/drawing/ubrush.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"
#include "sequencer/ui/values/ufloatvalue.h"

#include <cmath>

CMOBJECT_REGISTER_ABSTRACT(PChannelMeterView, UControl, 1)

namespace {

// Either way the caller owns one reference, so the constructor can release the result without
// knowing which case applied.
UValue* meterOrSilence(UValue* meter) {
    if (meter) {
        meter->addRef();
        return meter;
    }
    return new UFloatValue(0.f, 2.f);
}

} // namespace

PChannelMeterView::PChannelMeterView(const URect& frame, UValue* meter)
    : UControl(frame, u"ChannelMeter", nullptr, 0) {
    UValue* bound = meterOrSilence(meter);
    setValue(bound);
    bound->release();
}

double PChannelMeterView::getMeterPosition() const {
    return PMeterScale::gainToPosition(getValue()->plugGetValueFloat());
}

int32 PChannelMeterView::getLitRows() const {
    const int32 rows = getClientHeight();
    if (rows <= 0) return 0;
    // Rounds to the nearest row: position 0.5 on 25 rows gives 12.5, so 13 are lit.
    return static_cast<int32>(std::lround(getMeterPosition() * rows));
}

uint32 PChannelMeterView::getRowColour(int32 row) const {
    const int32 rows = getClientHeight();
    if (rows <= 0) return CBreakPointSet::installed().colourAt(0.0);
    // The middle of the row, counted from the top.
    const double fromTop = (static_cast<double>(row) + 0.5) / rows;
    // Sampling the middle keeps the position inside the meter: with 10 rows the top row asks for
    // 0.05 and the bottom one for 0.95.
    return CBreakPointSet::installed().colourAt(fromTop);
}

bool PChannelMeterView::draw(const URect& update) {
    const int32 width = getClientWidth();
    const int32 rows = getClientHeight();
    UDrawPort port(this);
    port.setBrush(UBrush(UColor(kBackgroundColour)));
    // Clears the whole client area first, whatever part was asked for, so rows lit by an earlier,
    // higher level disappear.
    port.fillRect(URect(FRect(0, 0, width, rows)));
    const int32 lit = getLitRows();
    // Rows count from the top: with 100 rows and 30 lit, rows 70 to 99 are painted.
    for (int32 row = rows - lit; row < rows; ++row) {
        port.setBrush(UBrush(UColor(getRowColour(row))));
        port.fillRect(URect(FRect(0, row, width, row + 1)));
    }
    (void)update;
    return true;
}
