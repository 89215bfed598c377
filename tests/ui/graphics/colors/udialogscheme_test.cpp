// The delegating scheme answers with its delegate's tables; the dialog scheme turns
// "windowback" into the delegate's "dialogback", also for views built under it.
#include "sequencer/ui/graphics/colors/udialogscheme.h"

#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/graphics/drawing/ubrush.h"
#include "sequencer/ui/graphics/fonts/ufont.h"

#include <gtest/gtest.h>

namespace {

// Each entry set here has a value of its own, so a wrong index cannot give the right answer by
// chance. adopt() takes over the reference that comes with new.
SharedPtr<UScheme> distinctScheme() {
    auto scheme = SharedPtr<UScheme>::adopt(new UScheme);
    scheme->setColor(UScheme::kWindowBack, UColor(0xFF0A141Eu));
    scheme->setColor(UScheme::kDialogBack, UColor(0xFFC86432u));
    scheme->setColor(UScheme::kButtonFace, UColor(0xFF010203u));
    scheme->setMetric(UScheme::kButtonWidth, 77);
    scheme->setNamedColor("accent", UColor(0xFF090807u));
    return scheme;
}

} // namespace

TEST(DialogScheme, delegatingAndDialogSchemesAnswerWithTheDelegateAndSwapOnlyTheWindowBackground) {
    SharedPtr<UScheme> delegate = distinctScheme();
    auto delegating = SharedPtr<UDelegatingScheme>::adopt(new UDelegatingScheme(delegate.get()));
    auto dialog = SharedPtr<UDialogScheme>::adopt(new UDialogScheme(delegate.get()));
    struct Case {
        const char8* label;
        UScheme* scheme;
        int32 index;
        // Index in the delegate's table that must give the answer. It differs from index only for
        // the dialog scheme's window background, which has to be 0xFFC86432 and not 0xFF0A141E.
        int32 answeredFrom;
    };
    const Case cases[] = {
        {"delegating, windowback", delegating.get(), UScheme::kWindowBack, UScheme::kWindowBack},
        {"delegating, button face", delegating.get(), UScheme::kButtonFace, UScheme::kButtonFace},
        {"dialog, windowback", dialog.get(), UScheme::kWindowBack, UScheme::kDialogBack},
        {"dialog, dialogback", dialog.get(), UScheme::kDialogBack, UScheme::kDialogBack},
        {"dialog, button face", dialog.get(), UScheme::kButtonFace, UScheme::kButtonFace},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.scheme->getColor(c.index), delegate->getColor(c.answeredFrom));
        // Colour and brush are asked for separately, so the swap has to hold in both lookups.
        EXPECT_EQ(c.scheme->getBrush(c.index), delegate->getBrush(c.answeredFrom));
    }
    for (UScheme* scheme : {static_cast<UScheme*>(delegating.get()), static_cast<UScheme*>(dialog.get())}) {
        EXPECT_EQ(scheme->getMetric(UScheme::kButtonWidth), 77);
        // Compares addresses: the font is the delegate's own object, not an equal copy.
        EXPECT_EQ(&scheme->getFont(UScheme::kLabelFont), &delegate->getFont(UScheme::kLabelFont));
        UColor named;
        EXPECT_TRUE(scheme->findColor("accent", named));
        EXPECT_EQ(named, UColor(0xFF090807u));
        // Both init calls report false on a delegating scheme, and the dialog scheme also answers
        // to the type name of the delegating one.
        EXPECT_FALSE(scheme->initColors());
        EXPECT_FALSE(scheme->initFonts());
        EXPECT_TRUE(scheme->isTypeOf("UDelegatingScheme"));
    }
    // A metric set through the delegating scheme is the delegate's.
    delegating->setMetric(UScheme::kButtonHeight, 31);
    EXPECT_EQ(delegate->getMetric(UScheme::kButtonHeight), 31);
    // The delegate lives as long as a scheme that delegates to it.
    UScheme* kept = delegate.get();
    // The raw pointer gets a reference of its own, because the next line drops the shared one and
    // kept is still read after that.
    kept->addRef();
    delegate = SharedPtr<UScheme>();
    EXPECT_EQ(dialog->getColor(UScheme::kWindowBack), kept->getColor(UScheme::kDialogBack));
    kept->release();
}
