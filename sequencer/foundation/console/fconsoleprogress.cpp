#include "sequencer/foundation/console/fconsoleprogress.h"

#include "sequencer/foundation/console/fconsole.h"

namespace {
constexpr char16 kSpinnerText[] = u"|/-\\|/-\\";
constexpr int32 kSpinnerSteps = 8;
} // namespace

FConsoleProgress::FConsoleProgress(FConsole* console, int32 style, const ConstString& title)
    : console(console), style(style), title(title) {
    UProgressNotifier::setRange(0, 100);
    if (console) console->getCursorPosition(position);
}

double FConsoleProgress::getNormalised() const {
    double span = static_cast<double>(getMaximum()) - getMinimum();
    if (span <= 0) return 0;
    double value = (static_cast<double>(getPosition()) - getMinimum()) / span;
    return value < 0 ? 0 : (value > 1 ? 1 : value);
}

void FConsoleProgress::beginProgress() {
    bool outermost = getDepth() == 0;
    UProgressNotifier::beginProgress();
    if (outermost) draw();
}

void FConsoleProgress::endProgress() {
    UProgressNotifier::endProgress();
    if (getDepth() != 0) return;
    UProgressNotifier::setPosition(getMaximum());
    UProgressNotifier::setInfoText(ConstString(""));
    draw();
}

void FConsoleProgress::setInfoText(const ConstString& text) {
    UProgressNotifier::setInfoText(text);
    draw();
}

void FConsoleProgress::setPosition(int32 newPosition) {
    UProgressNotifier::setPosition(newPosition);
    draw();
}

void FConsoleProgress::setRange(int32 minimum, int32 maximum) {
    UProgressNotifier::setRange(minimum, maximum);
    draw();
}

void FConsoleProgress::advance(int32 step) {
    setPosition(getPosition() + step);
}

void FConsoleProgress::draw() {
    if (!console) return;
    switch (style) {
    case kBar:
        drawBar();
        break;
    case kTextLine:
        drawTextLine();
        break;
    case kSpinner:
        drawSpinner();
        break;
    default:
        break;
    }
}

void FConsoleProgress::drawBar() {
    UPoint size;
    console->getSize(size);
    double normalised = getNormalised();
    console->clearLine(position.y);
    auto filled = static_cast<int32>(size.x * normalised + 0.5);
    if (filled > 0) {
        String bar;
        bar.append(kFullBlock, filled);
        console->write(bar.text16());
    }
    int32 column = size.x / 2 - 4;
    console->setCursorPosition(UPoint(column, position.y));
    bool swapped = column < filled;
    if (swapped) console->swapColours();
    console->print(u"%.2f %%", normalised * 100);
    if (swapped) console->swapColours();
}

void FConsoleProgress::drawTextLine() {
    console->clearLine(position.y);
    String line;
    line.printf(u"(%.2f %%) ", getNormalised() * 100);
    line.append(title);
    line.append(u" ");
    line.append(getInfoText());
    line.append(u"...");
    console->write(line.text16());
}

void FConsoleProgress::drawSpinner() {
    char16 text[2] = {kSpinnerText[spinnerStep % kSpinnerSteps], 0};
    ++spinnerStep;
    console->setCursorPosition(position);
    console->write(text);
}
