/*
 * Lays a text out in lines for a given width, then measures or draws those lines. setText only
 * stores the text; the first question about lines or sizes, or the first draw, runs breakLines,
 * and later ones reuse its result until the next setText. Breaking measures through the virtual
 * getTextWidth and getTextExtent, so a subclass with its own glyphs gets matching breaks. Sums and
 * products of coordinates are formed in 64 bits and then clamped or checked, so huge texts do not
 * wrap around. The free functions at the end wrap one block around one call.
 */
#include "sequencer/ui/controls/displays/utextblock.h"

#include "sequencer/foundation/settings/flocale.h"
#include "sequencer/ui/doctool/textsubstitutionhook.h"
#include "sequencer/ui/graphics/drawing/udrawdevice.h"
#include "sequencer/win/urect.h"

#include <algorithm>

namespace {

bool isTextBlockLineEnd(char16 c) {
    return c == u'\r' || c == u'\n';
}

bool isTextBlockSpace(char16 c) {
    return c == u' ' || c == u'\t';
}

// Takes the text hook away for the drawing and puts it back however drawing ends.
class TextBlockHookPause {
public:
    TextBlockHookPause() : saved(TextSubstitutionHook::install(nullptr)) {}
    ~TextBlockHookPause() { TextSubstitutionHook::install(saved); }
    TextBlockHookPause(const TextBlockHookPause&) = delete;
    TextBlockHookPause& operator=(const TextBlockHookPause&) = delete;

private:
    TextSubstitutionHook* saved;
};

// Without a locale, lines break only at spaces, tabs and line ends. The constructor asks once, so
// a later change of language does not reach an existing block.
bool textBlockBreaksAnywhere() {
    FLocale* locale = FLocale::instance();
    return locale && FLocale::getLanguageTraits(locale->getLanguageIndex());
}

// Saturates instead of wrapping: 200000 lines of height 20000 make 4000000000, which comes back as
// 2147483647.
int32 textBlockClamped(int64 value) {
    return static_cast<int32>(std::clamp<int64>(value, INT32_MIN, INT32_MAX));
}

} // namespace

UTextBlock::UTextBlock(const char16* source, const FRect& area, const UFont* blockFont)
    : bounds(area), font(blockFont ? *blockFont : UFont()), hasFont(blockFont != nullptr),
      breaksAnywhere(textBlockBreaksAnywhere()) {
    if (source) {
        // Only the constructor asks the hook; a later setText takes its text as given. The
        // replaced text has to last just until setText has copied it.
        if (TextSubstitutionHook* hook = TextSubstitutionHook::get())
            source = hook->replaceText(nullptr, source, URect(area), 0);
    }
    setText(source);
}

UTextBlock::~UTextBlock() = default;

// Does not measure here: the constructor calls this, and at that point a virtual call would not
// yet reach a subclass's getTextWidth.
void UTextBlock::setText(const char16* source) {
    lines.clear();
    widest = -1;
    brokenUp = false;
    hasText = source != nullptr;
    text.assign(source ? source : u"");
}

// Works before or after the lines are broken, because the flag keeps breakLines from replacing the
// height with the font's.
void UTextBlock::setLineHeight(int32 height) {
    lineHeightFixed = true;
    lineHeight = std::max(0, height);
}

int32 UTextBlock::getTextWidth(const char16* line) {
    return hasFont ? font.getStringWidth(line) : 0;
}

int32 UTextBlock::getTextExtent(const char16* line, URect& out) {
    if (hasFont) return font.getStringExtent(line, out);
    out.rect = FRect();
    return 0;
}

void UTextBlock::drawLine(UDrawDevice& port, const char16* line, const FRect& box, int32 alignment) {
    port.drawString(line, URect(box), alignment, 0);
}

int32 UTextBlock::getLineCount() {
    breakLines();
    return static_cast<int32>(lines.size());
}

int32 UTextBlock::getLineHeight() {
    breakLines();
    return lineHeight;
}

int32 UTextBlock::getWidestLine() {
    breakLines();
    if (widest < 0) {
        widest = 0;
        for (const std::u16string& line : lines)
            if (!line.empty())
                widest = std::max(widest, textBlockClamped(int64(getTextWidth(line.c_str())) + 1));
    }
    return widest;
}

int32 UTextBlock::getHeight() {
    breakLines();
    return textBlockClamped(int64(lines.size()) * lineHeight);
}

const char16* UTextBlock::getLine(int32 index) {
    breakLines();
    if (index < 0 || index >= int32(lines.size())) return nullptr;
    return lines[size_t(index)].c_str();
}

// Drops empty lines, as when the text starts with a line end; the wanted empty lines are added
// directly in breakLines.
void UTextBlock::storeLine(const std::u16string& line) {
    if (!line.empty()) lines.push_back(line);
}

void UTextBlock::breakLines() {
    if (brokenUp) return;
    // Set before any measuring, so an override that asks the block for its lines does not start
    // the breaking again.
    brokenUp = true;
    if (!lineHeightFixed) {
        URect extent;
        getTextExtent(u"Wp", extent);
        lineHeight = std::max(0, extent.rect.getHeight()) + (breaksAnywhere ? 2 : 1);
    }
    // Comes after the line height, which getLineHeight can therefore answer even for a null text.
    if (!hasText) return;
    const int64 width = int64(bounds.right) - bounds.left;
    const size_t length = text.size();
    std::u16string buffer;
    size_t position = 0;
    while (position < length) {
        // One line from position: buffer holds it so far, tabs as five spaces; lastBreak is the
        // last opportunity after the line's start that still fitted.
        const size_t lineStart = position;
        buffer.clear();
        size_t lastBreak = 0;
        size_t lastBreakLength = 0;
        size_t next = length;
        bool endedAtLineEnd = false;
        for (size_t i = lineStart;; ++i) {
            const bool atEnd = i >= length;
            const char16 c = atEnd ? char16(0) : text[i];
            const bool opportunity = atEnd || isTextBlockSpace(c) || isTextBlockLineEnd(c) || breaksAnywhere;
            if (!opportunity) {
                buffer.push_back(c);
                continue;
            }
            // In a box 50 wide with characters 10 wide, "ab cdef" fits up to the space at 2 (20),
            // but measures 70 at the end of the text. The buffer is cut back to "ab" and the next
            // line starts with "cdef" at 3.
            if (!buffer.empty() && getTextWidth(buffer.c_str()) >= width) {
                // The word that overflowed starts the next line; a line without an earlier
                // opportunity keeps its one word.
                if (lastBreak > lineStart) {
                    buffer.resize(lastBreakLength);
                    next = lastBreak;
                } else {
                    next = i;
                }
                storeLine(buffer);
                while (next < length && isTextBlockSpace(text[next])) next++;
                // A line end right behind ends this line, as if it had fitted.
                if (next < length && isTextBlockLineEnd(text[next])) {
                    i = next;
                    endedAtLineEnd = true;
                } else {
                    break;
                }
            } else if (atEnd) {
                storeLine(buffer);
                next = length;
                break;
            } else if (isTextBlockLineEnd(c)) {
                storeLine(buffer);
                endedAtLineEnd = true;
            }
            if (endedAtLineEnd) {
                // The line ended with the line end at i; each further one stores an empty line,
                // where "\r\n" and "\n\r" count as one.
                char16 previous = text[i];
                bool paired = false;
                size_t j = i + 1;
                for (; j < length && isTextBlockLineEnd(text[j]); ++j) {
                    // A different line end right after the previous one completes a pair and adds
                    // nothing. After "a", "\r\n\r\n" therefore stores one empty line, while
                    // "\n\n\n" stores two.
                    if (!paired && text[j] != previous) {
                        paired = true;
                        continue;
                    }
                    lines.emplace_back();
                    previous = text[j];
                    paired = false;
                }
                next = j;
                break;
            }
            // Recorded before the space or tab is appended, so a line cut back to this point does
            // not end in it.
            lastBreak = i;
            lastBreakLength = buffer.size();
            if (c == u'\t')
                buffer.append(kTabText);
            else
                buffer.push_back(c);
        }
        // Takes at least one character per round, so the loop always ends.
        position = std::max(next, lineStart + 1);
    }
}

void UTextBlock::draw(UDrawDevice& port, int32 flags) {
    breakLines();
    if (lines.empty()) return;
    // The constructor has already passed the text through the hook; with it off, drawing cannot
    // substitute a second time.
    TextBlockHookPause pause;
    if (hasFont) port.setFont(font);
    const int32 alignment = flags & kAlignMask;
    const int64 step = lineHeight;
    auto drawAt = [&](const std::u16string& line, int64 top) {
        if (line.empty() || top < INT32_MIN || top + step > INT32_MAX) return;
        drawLine(port, line.c_str(), FRect(bounds.left, int32(top), bounds.right, int32(top + step)),
                 alignment);
    };
    if (flags & kBottomAnchored) {
        // Works upwards from the last line: with bottom 100 and a step of 15, three lines start at
        // 85, 70 and 55. A block taller than the box runs out over its top.
        int64 top = int64(bounds.bottom) - step;
        for (auto line = lines.rbegin(); line != lines.rend(); ++line, top -= step) drawAt(*line, top);
        return;
    }
    int64 top = bounds.top;
    const int64 total = int64(lines.size()) * step;
    const int64 height = int64(bounds.bottom) - bounds.top;
    // Three lines of 15 in a box 100 high leave 55, so the first starts 27 below the top. A block
    // that is too tall starts at the top and runs out below.
    if ((flags & 0xFFFF & ~kAlignMask) == 0 && total < height) top += (height - total) / 2;
    for (const std::u16string& line : lines) {
        drawAt(line, top);
        top += step;
    }
}

int32 drawWrappedText(UDrawDevice& port, const char16* text, const FRect& bounds, const UFont& font,
                      int16 flags) {
    UTextBlock block(text, bounds, &font);
    // Goes through uint16 so that a set top bit is not spread over the upper half of the flags.
    block.draw(port, int32(uint16(flags)));
    return block.getHeight();
}

int32 getWrappedTextHeight(const char16* text, int32 width, const UFont& font) {
    // Only the width affects the breaking; the box height of 10 has no influence on the result.
    UTextBlock block(text, FRect(0, 0, width, 10), &font);
    return block.getHeight();
}

bool getWrappedTextSize(const char16* text, const UFont& font, int32& width, int32& height) {
    // The width stands in for no limit, though a line measuring 100000 or more would still be
    // broken.
    UTextBlock block(text, FRect(0, 0, 100000, 10), &font);
    width = block.getWidestLine();
    height = block.getHeight();
    return width != 0 && height != 0;
}
