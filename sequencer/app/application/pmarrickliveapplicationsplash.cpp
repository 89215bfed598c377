// The splash window and the about box of `PMarrickLiveApplication`: the product picture with the
// version line and the status line. The credits list of the about box waits for the skin's files.

#include "sequencer/app/application/pmarrickliveapplication.h"

#include "sequencer/ui/graphics/bitmaps/ubitmapresource.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/ui/localization/ftranslator.h"
#include "sequencer/ui/standard/uaboutdialog.h"
#include "sequencer/ui/views/ulabel.h"
#include "sequencer/win/urect.h"

namespace {

constexpr const char16* kSplashTitle = u"Initializing %s...";
constexpr const char16* kAboutTitle = u"About %s";

} // namespace

String PMarrickLiveApplication::getBuildDate() {
    // __DATE__ pads a one-digit day with a space ("Aug  3 2018").
    const char8* date = __DATE__;
    String text;
    char8 previous = 0;
    for (const char8* c = date; *c; ++c) {
        if (*c == ' ' && previous == ' ') continue;
        const char16 one[2] = {char16(*c), 0};
        text.append(one);
        previous = *c;
    }
    return text;
}

String PMarrickLiveApplication::buildVersionLine(const String& version, const String& build, bool showBuild,
                                                 const String& date, const String& extra) {
    String line(version);
    if (showBuild) {
        line.append(u" Build ");
        line.append(build);
    }
    line.append(u" (64 bit)");
    line.append(u" - Built on ");
    line.append(date);
    if (!extra.isEmpty()) {
        line.append(u"  -  ");
        line.append(extra);
    }
    return line;
}

UBitmap* PMarrickLiveApplication::createAboutPicture(bool isSplash) {
    return new UBitmapResource(isSplash ? splashPictureId : aboutPictureId);
}

void PMarrickLiveApplication::showAbout(bool asSplash) {
    if (asSplash && getSplashWindow()) return;
    String title;
    title.printf(FTranslator::instance()->translate(asSplash ? kSplashTitle : kAboutTitle),
                 getTitle().text16());
    const String line = buildVersionLine(getVersion(), getBuild(), !asSplash, getBuildDate(), splashText);

    UBitmap* picture = createAboutPicture(asSplash);
    auto* dialog = new UAboutDialog(asSplash, title.text16(), picture);
    if (picture) picture->release();

    URect client;
    dialog->getFrameSize(client);
    const int32 width = client.rect.getWidth();
    const int32 height = client.rect.getHeight();
    UFont font(kSplashFontIndex, kSplashFontSize, 0, 0, 1.0f);
    font.setColor(UColor(int32(kSplashTextColour)));
    const int32 lineHeight = kSplashFontSize + 5;
    const int32 versionTop = height - kVersionLineFromBottom;
    dialog->addLabel(URect(FRect(kVersionLineX, versionTop, width, versionTop + lineHeight)), line.text16(),
                     font, 1);
    const int32 statusTop = height - kStatusLineFromBottom;
    ULabel* status = dialog->addLabel(URect(FRect(kStatusLineX, statusTop, width, statusTop + lineHeight)),
                                      title.text16(), font, 1);
    dialog->setStatusLabel(status);

    if (!asSplash) {
        // Runs modally and is released when it closes.
        dialog->showDialog();
        return;
    }
    // The window holds itself while it is open, and its close (closeSplash) releases it: the
    // application keeps the pointer only while the window is its splash window.
    dialog->showDialog();
    splashDialog = dialog;
    setSplashWindow(dialog);
}

void PMarrickLiveApplication::setSplashText(const char16* text) {
    if (!splashDialog || getSplashWindow() != splashDialog) {
        splashDialog = nullptr;
        return;
    }
    splashDialog->setStatusText(composeSplashText(text, splashShowsProgressPrefix()).text16());
}
