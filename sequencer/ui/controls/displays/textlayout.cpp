/*
 * Turns a text into a list of lines no wider than a rectangle where words allow it, then measures
 * or draws that list. The constructor only copies the text with its tabs replaced; the first
 * question or draw runs layout, which cuts the text into paragraphs and lets breakParagraph fill
 * lines word by word. Later calls reuse the stored lines, line height and widest width. The font
 * is borrowed and must outlive the object's use.
 */
#include "sequencer/ui/controls/displays/textlayout.h"

#include "sequencer/ui/doctool/textsubstitutionhook.h"
#include "sequencer/ui/graphics/drawing/udrawdevice.h"
#include "sequencer/ui/graphics/fonts/ufont.h"

#include <algorithm>

namespace {

bool isSpace(char16 c) {
    return c == u' ' || c == u'\t';
}

// Puts the hook back however drawing ends.
class HookPause {
public:
    // install answers the hook it replaces, which the destructor puts back.
    HookPause() : saved(TextSubstitutionHook::install(nullptr)) {}
    ~HookPause() { TextSubstitutionHook::install(saved); }
    HookPause(const HookPause&) = delete;
    HookPause& operator=(const HookPause&) = delete;

private:
    TextSubstitutionHook* saved;
};

} // namespace

TextLayout::TextLayout(const char16* source, const FRect& area, const UFont* layoutFont)
    : font(layoutFont), rect(area) {
    // A null source leaves the text empty, which later gives no lines.
    for (const char16* c = source; c && *c; ++c) {
        if (*c == u'\t')
            text.append(kTabText);
        else
            text.push_back(*c);
    }
}

TextLayout::~TextLayout() = default;

int32 TextLayout::countLines() {
    layout();
    return static_cast<int32>(lines.size());
}

int32 TextLayout::getLineHeight() {
    layout();
    return lineHeight;
}

int32 TextLayout::getWidestLine() {
    layout();
    return widest;
}

int32 TextLayout::getHeight() {
    layout();
    // Counted in 64 bits and capped, so that a very long text cannot overflow the result.
    const int64 height = int64(lines.size()) * lineHeight;
    return static_cast<int32>(std::min<int64>(height, INT32_MAX));
}

const char16* TextLayout::getLine(int32 index) {
    layout();
    if (index < 0 || index >= countLines()) return nullptr;
    return lines[size_t(index)].c_str();
}

int32 TextLayout::measureLine(const char16* line) {
    return font ? font->getStringWidth(line) : 0;
}

int32 TextLayout::getFontLineHeight() {
    if (!font) return 0;
    UFontMetrics metrics;
    font->getFontMetrics(metrics);
    return metrics.height;
}

void TextLayout::drawLine(UDrawDevice& port, const char16* line, const FRect& box, int32 flags) {
    port.drawString(line, URect(box), flags, 0);
}

// Runs on demand and not in the constructor, where the virtual calls would not reach a derived
// class's measuring. "a\r\n\r\nb" gives the lines "a", "" and "b".
void TextLayout::layout() {
    if (laidOut) return;
    laidOut = true;
    // Never negative, so in draw each line lies at or below the one before.
    lineHeight = std::max(0, getFontLineHeight());
    size_t start = 0;
    while (start < text.size()) {
        size_t end = start;
        while (end < text.size() && text[end] != u'\n' && text[end] != u'\r') end++;
        breakParagraph(text.substr(start, end - start));
        if (end >= text.size()) break;
        // "\r\n" is one break.
        start = end + ((text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n') ? 2 : 1);
        // A text ending in a break ends with that paragraph, not with another empty one.
        if (start >= text.size()) break;
    }
}

// With 10 pixels a character and a width of 100, "one two three" fits "one two" (70) but not the
// whole (130), so "three" starts the next line. Every pass takes at least one character, so the
// loop ends even for a width of 0 or less.
void TextLayout::breakParagraph(const std::u16string& paragraph) {
    const int64 width = int64(rect.right) - rect.left;
    auto keep = [this](std::u16string line, int32 measured) {
        widest = std::max(widest, measured);
        lines.push_back(std::move(line));
    };
    if (paragraph.empty()) {
        keep(paragraph, 0);
        return;
    }
    size_t lineStart = 0;
    while (lineStart < paragraph.size()) {
        // The line holds at least its first word; it grows word by word while it fits.
        size_t end = lineStart;
        while (end < paragraph.size() && isSpace(paragraph[end])) end++;
        while (end < paragraph.size() && !isSpace(paragraph[end])) end++;
        std::u16string line = paragraph.substr(lineStart, end - lineStart);
        int32 measured = measureLine(line.c_str());
        while (end < paragraph.size()) {
            size_t next = end;
            while (next < paragraph.size() && isSpace(paragraph[next])) next++;
            // Only spaces are left: they are not added to the line or its width.
            if (next >= paragraph.size()) break;
            size_t wordEnd = next;
            while (wordEnd < paragraph.size() && !isSpace(paragraph[wordEnd])) wordEnd++;
            // The whole line is measured again with each word, spaces between included, so the
            // width kept is that of the text as drawn.
            std::u16string longer = paragraph.substr(lineStart, wordEnd - lineStart);
            const int32 longerWidth = measureLine(longer.c_str());
            if (longerWidth > width) break;
            line = std::move(longer);
            measured = longerWidth;
            end = wordEnd;
        }
        keep(std::move(line), measured);
        // The spaces at the break start no line.
        while (end < paragraph.size() && isSpace(paragraph[end])) end++;
        lineStart = end;
    }
}

void TextLayout::draw(UDrawDevice& port, int32 flags) {
    layout();
    if (lines.empty()) return;
    HookPause pause;
    if (font) port.setFont(*font);
    // A block of 3 lines of 12 in a rectangle from 0 to 50 starts at 0 for top, at 14 for bottom
    // and at 7 when centred. A block taller than the rectangle starts above it unless aligned to
    // the top.
    const int64 height = int64(lines.size()) * lineHeight;
    int64 top = rect.top;
    if (flags & kTop)
        top = rect.top;
    else if (flags & kBottom)
        top = rect.bottom - height;
    else
        top = (rect.bottom - rect.top - height) / 2 + rect.top;
    // The vertical placing is already in top, so each line sits at the top of its own box.
    const int32 lineFlags = (flags & (kLeft | kRight)) | kTop;
    for (const std::u16string& line : lines) {
        // The box's bottom would no longer fit 32 bits, and all further lines lie lower still.
        if (top > INT32_MAX - lineHeight) break;
        // Lines above the 32-bit range are skipped, but top still advances, so later ones can come
        // into range.
        if (top >= INT32_MIN) {
            const FRect box(rect.left, int32(top), rect.right, int32(top + lineHeight));
            drawLine(port, line.c_str(), box, lineFlags);
        }
        top += lineHeight;
    }
}
