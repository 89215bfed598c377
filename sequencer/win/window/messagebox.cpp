/*
 * Runs a modal message box from a packed style value. The constructor splits the style into a
 * button row and a default button and lays the box out; the key and mouse handlers record an
 * answer and post a close request. MessageBoxW creates the box, runs it and returns the recorded
 * answer, unless a hook is installed to answer instead. showNativeMessageBox maps its small codes
 * to a style and the answer back to a code. Layout and drawing each split the text and fetch the
 * font themselves, so a change to one has to be matched in the other.
 */
#include "sequencer/win/window/messagebox.h"

#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/drawing/ubrush.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"
#include "sequencer/ui/graphics/drawing/upen.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/ui/localization/ftranslator.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/win/uapplication.h"
#include "sequencer/win/urect.h"
#include "sequencer/win/window/modalwindowscope.h"

#include <algorithm>

namespace {

constexpr int32 kMessageBoxMargin = 12;
constexpr int32 kButtonWidth = 80;
constexpr int32 kButtonHeight = 24;
constexpr int32 kMessageBoxButtonGap = 8;
constexpr int32 kMessageBoxMinTextWidth = 160;
// A box never grows beyond this: a very long text is cut by the box's edge, not the screen's.
constexpr int32 kMessageBoxMaxTextWidth = 800;
// Lines past this count are dropped without a mark, in the measured height as well as in the
// drawing, since both use linesOf.
constexpr int32 kMaxLines = 40;
constexpr int32 kIconSize = 32;

// The icon of a style: a disc in the icon's colour with a white sign on it. Styles without one
// of the four icons have none.
struct IconLook {
    uint32 colour; // 0xAARRGGBB
    const char16* sign;
};

// Leaves out untouched when it answers false, so a caller may read the look only after true.
bool iconOf(win32::UINT style, IconLook& out) {
    switch (style & kMessageBoxIconMask) {
    case win32::MB_ICONHAND:
        out = {0xFFC42B1Cu, u"\u00D7"};
        return true;
    case win32::MB_ICONQUESTION:
        out = {0xFF1F5FBFu, u"?"};
        return true;
    case win32::MB_ICONWARNING:
        out = {0xFFE0A000u, u"!"};
        return true;
    case win32::MB_ICONINFORMATION:
        out = {0xFF1F5FBFu, u"i"};
        return true;
    default:
        return false;
    }
}

// MessageBoxW asks this before anything else, so a hook can answer even when there is no
// UController.
MessageBoxHook messageBoxHook = nullptr;

struct ButtonRow {
    int32 ids[3];
    int32 count;
};

// Expects a type already masked with kMessageBoxTypeMask, because whole values are compared. Slots
// beyond count hold 0 and are not read as buttons. An unknown type gets OK alone, so a box has at
// least one button; onKeyDown relies on that when it indexes the buttons and divides by their
// number.
ButtonRow buttonsOf(win32::UINT type) {
    switch (type) {
    case win32::MB_OKCANCEL:
        return {{win32::IDOK, win32::IDCANCEL, 0}, 2};
    case win32::MB_ABORTRETRYIGNORE:
        return {{win32::IDABORT, win32::IDRETRY, win32::IDIGNORE}, 3};
    case win32::MB_YESNOCANCEL:
        return {{win32::IDYES, win32::IDNO, win32::IDCANCEL}, 3};
    case win32::MB_YESNO:
        return {{win32::IDYES, win32::IDNO, 0}, 2};
    case win32::MB_RETRYCANCEL:
        return {{win32::IDRETRY, win32::IDCANCEL, 0}, 2};
    case win32::MB_CANCELTRYCONTINUE:
        return {{win32::IDCANCEL, win32::IDTRYAGAIN, win32::IDCONTINUE}, 3};
    default:
        return {{win32::IDOK, 0, 0}, 1};
    }
}

const char16* labelOf(int32 id) {
    switch (id) {
    case win32::IDOK:
        return u"OK";
    case win32::IDCANCEL:
        return u"Cancel";
    case win32::IDABORT:
        return u"Abort";
    case win32::IDRETRY:
        return u"Retry";
    case win32::IDIGNORE:
        return u"Ignore";
    case win32::IDYES:
        return u"Yes";
    case win32::IDNO:
        return u"No";
    case win32::IDTRYAGAIN:
        return u"Try Again";
    // IDCONTINUE has no case of its own and is labelled here.
    default:
        return u"Continue";
    }
}

// May return the fallback itself, so the caller's fallback font has to live as long as the result
// is used.
const UFont& messageBoxFont(UScheme* scheme, const UFont& fallback) {
    return scheme ? scheme->getFont(UScheme::kMessageFont) : fallback;
}

// The lines of text (at its own line breaks), at most kMaxLines.
std::vector<String> linesOf(const String& text) {
    std::vector<String> lines;
    const char16* start = text.text16();
    // The loop has no end condition because the terminating zero must close a line too. "a\nb"
    // gives "a" and "b", "a\n" gives "a" and an empty line, and an empty text gives one empty
    // line.
    for (const char16* p = start;; ++p) {
        if (*p != u'\n' && *p != 0) continue;
        int32 length = int32(p - start);
        // Drops the carriage return of a "\r\n" break; one in the middle of a line stays.
        if (length > 0 && start[length - 1] == u'\r') length--;
        if (int32(lines.size()) < kMaxLines) lines.emplace_back(start, length, false);
        if (*p == 0) break;
        start = p + 1;
    }
    return lines;
}

} // namespace

UMessageBox::UMessageBox(const char16* message, const char16* caption, win32::UINT style)
    : UModalDialog(URect(FRect(0, 0, 300, 120)),
                   kTitle | kFrame | kCloseButton | ((style & win32::MB_TOPMOST) ? uint32(kAlwaysOnTop) : 0u),
                   caption ? caption : u""),
      text(message ? message : u""), boxStyle(style) {
    const ButtonRow row = buttonsOf(style & kMessageBoxTypeMask);
    FTranslator* translator = FTranslator::instance();
    for (int32 i = 0; i < row.count; i++) {
        const int32 id = row.ids[i];
        buttons.push_back(Button{id, String(translator->translate(labelOf(id))), FRect()});
        if (id == win32::IDCANCEL) cancelId = id;
    }
    // MB_DEFBUTTON2 .. 4 name the second to fourth button; one the box lacks means the first.
    const int32 wanted = int32((style & kMessageBoxDefaultMask) >> 8);
    // Style bits 0x100 give index 1, the second button. 0x200 gives 2, which a box with two
    // buttons lacks, so it falls back to 0. The index stays valid afterwards, as onKeyDown moves
    // it modulo the count.
    defaultButton = wanted < int32(buttons.size()) ? wanted : 0;
    // Closing the box without a button: Cancel, or OK when that is the only button.
    result = cancelId ? cancelId : (row.count == 1 && row.ids[0] == win32::IDOK ? win32::IDOK : 0);
    // Comes last because the layout reads the text, the style and the finished button list.
    layout();
}

// Measures the text, places icon, text and buttons in client coordinates, then sizes the window
// around them. It runs once, from the constructor; drawing and hit testing use the rectangles
// stored here.
void UMessageBox::layout() {
    const UFont fallback;
    const UFont& font = messageBoxFont(getScheme(), fallback);
    UFontMetrics metrics;
    font.getFontMetrics(metrics);
    // Keeps lines from collapsing when a font reports no height. drawFrame applies the same floor,
    // so its lines fill textRect exactly.
    const int32 lineHeight = std::max(metrics.height, 1);
    const std::vector<String> lines = linesOf(text);
    int32 textWidth = kMessageBoxMinTextWidth;
    for (const String& line : lines) textWidth = std::max(textWidth, font.getStringWidth(line.text16()));
    textWidth = std::min(textWidth, kMessageBoxMaxTextWidth);

    IconLook look;
    const bool hasIcon = iconOf(boxStyle, look);
    const int32 textLeft = hasIcon ? kMessageBoxMargin + kIconSize + kMessageBoxMargin : kMessageBoxMargin;
    iconRect = hasIcon ? FRect(kMessageBoxMargin, kMessageBoxMargin, kMessageBoxMargin + kIconSize,
                               kMessageBoxMargin + kIconSize)
                       : FRect();

    const int32 count = int32(buttons.size());
    // Three buttons take 3 * 80 + 2 * 8 = 256.
    const int32 rowWidth = count * kButtonWidth + (count - 1) * kMessageBoxButtonGap;
    // The wider of text and button row decides. With an icon the text starts at 12 + 32 + 12 = 56,
    // so the narrowest text needs 56 + 160 + 12 = 228, while three buttons need 256 + 24 = 280 and
    // win.
    const int32 width = std::max(textLeft + textWidth + kMessageBoxMargin, rowWidth + 2 * kMessageBoxMargin);
    const int32 textHeight = int32(lines.size()) * lineHeight;
    textRect = FRect(textLeft, kMessageBoxMargin, textLeft + textWidth, kMessageBoxMargin + textHeight);
    // Keeps the button row below the icon when the text is short: one line of 16 beside an icon
    // still counts as 32, for a height of 12 + 32 + 12 + 24 + 12 = 92.
    const int32 bodyHeight = hasIcon ? std::max(textHeight, kIconSize) : textHeight;
    const int32 height =
        kMessageBoxMargin + bodyHeight + kMessageBoxMargin + kButtonHeight + kMessageBoxMargin;
    // The buttons sit centred at the bottom, in their order.
    int32 x = (width - rowWidth) / 2;
    const int32 y = height - kMessageBoxMargin - kButtonHeight;
    for (Button& button : buttons) {
        button.rect = FRect(x, y, x + kButtonWidth, y + kButtonHeight);
        x += kButtonWidth + kMessageBoxButtonGap;
    }
    URect frame(FRect(0, 0, width, height));
    setSize(frame, false);
}

// Stores the answer before asking for the close, so it is in place when MessageBoxW reads it after
// the modal run. A second choice made before the box has closed replaces the first.
void UMessageBox::choose(int32 id) {
    result = id;
    // The posted request names the window without a reference: only an open box, which the
    // window system holds until it closes, may be named.
    if (isWindowOpen()) postClose(this);
}

// Only keys without modifiers are handled here; other combinations and keys go to the base dialog.
bool UMessageBox::onKeyDown(const UKeyCode& key) {
    if (key.modifiers == 0) {
        switch (key.virtualKey) {
        case UKeyCode::kReturn:
        case UKeyCode::kEnter:
            choose(buttons[size_t(defaultButton)].id);
            return true;
        case UKeyCode::kEscape:
            // A box with OK alone takes Escape as OK; any other box without Cancel stays until
            // a button is pressed.
            if (cancelId)
                choose(cancelId);
            else if (buttons.size() == 1 && buttons[0].id == win32::IDOK)
                choose(win32::IDOK);
            // Escape counts as handled even when it chose nothing, as in a Yes and No box, so the
            // base dialog does not get to act on it.
            return true;
        case UKeyCode::kLeft:
        case UKeyCode::kRight: {
            const int32 count = int32(buttons.size());
            // Adding count - 1 steps left without going below zero: with three buttons, Left from
            // 0 gives (0 + 2) % 3 = 2, and Right from 2 gives 0.
            defaultButton = (defaultButton + (key.virtualKey == UKeyCode::kLeft ? count - 1 : 1)) % count;
            // The ring is drawn from defaultButton, so it moves on screen only with a repaint.
            invalidate();
            return true;
        }
        default:
            break;
        }
    }
    return UModalDialog::onKeyDown(key);
}

// The press itself is the answer, without waiting for a release. Presses beside the buttons go to
// the base dialog.
bool UMessageBox::onMouseDown(const UPoint& where) {
    for (const Button& button : buttons) {
        if (!button.rect.pointInside(where.toPoint())) continue;
        choose(button.id);
        return true;
    }
    return UModalDialog::onMouseDown(where);
}

// Paints the whole client area whatever the update rectangle says. The background goes first,
// since its fill would cover the rest.
bool UMessageBox::drawFrame(const URect&) {
    UScheme* scheme = getScheme();
    UDrawPort port(this);
    const FRect& client = clientRect.rect;
    // Moved to the origin, because layout's rectangles count from the client area's corner.
    const URect all(FRect(0, 0, client.getWidth(), client.getHeight()));
    if (scheme) port.setBrush(*scheme->getBrush(UScheme::kDialogBack));
    port.fillRect(all);

    const UFont fallback;
    const UFont& font = messageBoxFont(scheme, fallback);
    port.setFont(font);
    UFontMetrics metrics;
    font.getFontMetrics(metrics);
    const int32 lineHeight = std::max(metrics.height, 1);
    IconLook look;
    if (iconOf(boxStyle, look)) {
        const URect icon(iconRect);
        port.setBrush(UBrush(UColor(look.colour)));
        port.fillArc(icon, 0.0f, 6.28318530718f);
        UFont signFont(font);
        signFont.setColor(UColor(0xFFFFFFFFu));
        port.setFont(signFont);
        port.drawString(look.sign, icon, 0, 0); // centred both ways
        // Puts the message font back, or the text lines would be drawn with the icon's white font.
        port.setFont(font);
    }
    int32 y = textRect.top;
    // Splits the text as layout did, so the lines land where they were measured. A line may run to
    // the box's right margin, which lies beyond textRect when the button row set the width.
    for (const String& line : linesOf(text)) {
        port.drawString(line.text16(),
                        URect(FRect(textRect.left, y, all.rect.right - kMessageBoxMargin, y + lineHeight)),
                        0x11, 0);
        y += lineHeight;
    }
    for (size_t i = 0; i < buttons.size(); i++) {
        const URect rect(buttons[i].rect);
        if (scheme) scheme->drawElement(port, rect, UScheme::kButton, buttons[i].label.text16());
        if (int32(i) == defaultButton) {
            // The default button carries a ring of the text colour.
            port.setPen(UPen(font.getColor()));
            // Two pixels outside the button on each side, which fits in the gap of 8 between
            // neighbours.
            URect ring(
                FRect(rect.rect.left - 2, rect.rect.top - 2, rect.rect.right + 2, rect.rect.bottom + 2));
            port.frameRect(ring);
        }
    }
    return true;
}

MessageBoxHook setMessageBoxHook(MessageBoxHook newHook) {
    MessageBoxHook previous = messageBoxHook;
    messageBoxHook = newHook;
    return previous;
}

int32 MessageBoxW(win32::HWND owner, const char16* text, const char16* caption, win32::UINT style) {
    if (messageBoxHook) return messageBoxHook(owner, text, caption, style);
    // A box needs the window system: without it the call fails like a refused box.
    if (!UController::instance()) return 0;
    auto* box = new UMessageBox(text, caption, style);
    box->center();
    box->runModal();
    // Read before the release, which may destroy the box.
    const int32 answer = box->getResult();
    box->release();
    return answer;
}

int32 showNativeMessageBox(const char16* text, int32 icon, int32 buttons) {
    // By icon 0..2 and by buttons 0..4; another icon shows none, other buttons only "OK".
    static constexpr win32::UINT kIconStyles[] = {win32::MB_ICONWARNING, win32::MB_ICONQUESTION,
                                                  win32::MB_ICONINFORMATION};
    static constexpr win32::UINT kButtonStyles[] = {win32::MB_OK, win32::MB_OKCANCEL, win32::MB_RETRYCANCEL,
                                                    win32::MB_YESNO, win32::MB_YESNOCANCEL};
    win32::UINT style = win32::MB_TOPMOST;
    // Both codes are range checked before they index a table. Icon 1 with buttons 3 gives a
    // question mark with Yes and No.
    if (icon >= 0 && icon < 3) style |= kIconStyles[icon];
    style |= (buttons >= 0 && buttons < 5) ? kButtonStyles[buttons] : win32::MB_OK;
    // Before the application exists the caption is empty, never missing.
    String caption;
    if (UApplication* application = UApplication::instance()) caption = application->getTitle();

    int32 answer;
    {
        plat::HWnd owner = 0;
        // Has to exist before the box is shown, as it fills in owner. The enclosing block ends it
        // as soon as the answer is there.
        ModalWindowScope scope(&owner);
        answer = MessageBoxW(win32::toHWND(owner), text, caption.text16(), style);
    }
    // An answer of 0, from a box that could not be shown or a Yes and No box closed without a
    // choice, falls to the default and reads as Cancel.
    switch (answer) {
    case win32::IDOK:
    case win32::IDYES:
        return 0;
    case win32::IDRETRY:
    case win32::IDTRYAGAIN:
        return 2;
    case win32::IDNO:
        return 3;
    default:
        return 1;
    }
}
