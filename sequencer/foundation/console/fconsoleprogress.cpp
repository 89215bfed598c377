#include "sequencer/foundation/console/fconsoleprogress.h"

#include "sequencer/foundation/console/fconsole.h"

namespace {
constexpr char16 kSpinnerText[] = u"|/-\\|/-\\";
constexpr int32 kSpinnerSteps = 8;
} // namespace

FConsoleProgress::FConsoleProgress(FConsole* console, int32 style, const ConstString& title)
    : console(console), style(style), title(title) {
    UProgressNotifier::setMin(0);
    UProgressNotifier::setMax(100);
    if (console) console->getCursorPosition(position);
}

double FConsoleProgress::getNormalised() const {
    double span = static_cast<double>(getMaximum()) - getMinimum();
    if (span <= 0) return 0;
    double value = (static_cast<double>(getValue()) - getMinimum()) / span;
    return value < 0 ? 0 : (value > 1 ? 1 : value);
}

void FConsoleProgress::begin() {
    bool outermost = getNesting() == 0;
    UProgressNotifier::begin();
    if (outermost) draw();
}

void FConsoleProgress::end() {
    UProgressNotifier::end();
    if (getNesting() != 0) return;
    UProgressNotifier::setValue(getMaximum());
    UProgressNotifier::setText(ConstString(""));
    draw();
}

void FConsoleProgress::setText(const ConstString& text) {
    UProgressNotifier::setText(text);
    draw();
}

void FConsoleProgress::setValue(int32 newPosition) {
    UProgressNotifier::setValue(newPosition);
    draw();
}

void FConsoleProgress::setMin(int32 value) {
    UProgressNotifier::setMin(value);
    draw();
}

void FConsoleProgress::setMax(int32 value) {
    UProgressNotifier::setMax(value);
    draw();
}

void FConsoleProgress::advance(int32 step) {
    setValue(getValue() + step);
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
    line.append(getText());
    line.append(u"...");
    console->write(line.text16());
}

void FConsoleProgress::drawSpinner() {
    char16 text[2] = {kSpinnerText[spinnerStep % kSpinnerSteps], 0};
    ++spinnerStep;
    console->setCursorPosition(position);
    console->write(text);
}
