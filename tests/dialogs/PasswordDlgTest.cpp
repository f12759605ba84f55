/*
 * Checks the password prompt in three respects: what it returns on Ок and Отмена, the contrast
 * formula, and whether its disabled prompt text can be read under several palettes. The palette
 * tests depend on the formula, since they use ContrastRatio to measure both the label's palette
 * colour and the pixels actually painted. They change the application-wide palette, which has to
 * be put back before the next test.
 */
#include <optional>

#include <QLabel>
#include <QPalette>

#include <gtest/gtest.h>

#include "dialogs/CPasswordDlg.h"
#include "dialogs/Contrast.h"
#include "tests/dialogs/DialogTestKit.h"

namespace tovi {
namespace {

using test::Control;

class PasswordDlgTyped : public ::testing::TestWithParam<std::pair<QString, QString>> { };

TEST_P(PasswordDlgTyped, ReturnsWhatFitsAndNeverShowsIt)
{
    const auto& [typed, expected] = GetParam();
    CPasswordDlg prompt;
    test::MessageLog log;
    ScopedModalHandler handler([&](QDialog& d) {
        auto& edit = Control<QLineEdit>(d, kCtlPassword);
        EXPECT_EQ(d.focusWidget(), &edit);
        EXPECT_EQ(edit.echoMode(), QLineEdit::Password);
        test::TypeText(edit, typed);
        EXPECT_EQ(edit.text(), expected);
        // contains() is true for an empty string, so without this condition the check would fail
        // in the row with no text.
        if (!expected.isEmpty()) {
            EXPECT_FALSE(edit.displayText().contains(expected.left(3)));
        }
        test::PressSoftKey(d, str::Ok);
    });
    EXPECT_EQ(RunModal(prompt), IDOK);
    EXPECT_TRUE(log.shown.empty());
    EXPECT_EQ(prompt.Password(), expected);
}

// The limit is 16 characters: of the 17 in the last row the X is dropped. An empty password is
// accepted without a message.
INSTANTIATE_TEST_SUITE_P(Texts, PasswordDlgTyped,
    ::testing::Values(std::pair{QString(), QString()},
        std::pair{QStringLiteral("пароль"), QStringLiteral("пароль")},
        std::pair{QStringLiteral("0123456789abcdef"), QStringLiteral("0123456789abcdef")},
        std::pair{QStringLiteral("0123456789abcdefX"), QStringLiteral("0123456789abcdef")}));

TEST(PasswordDlg, CancelReturnsNoPassword)
{
    CPasswordDlg prompt;
    ScopedModalHandler handler([&](QDialog& d) {
        // The text is in the edit when Отмена is pressed, yet Password() stays empty: only Ок
        // takes it over.
        test::TypeText(Control<QLineEdit>(d, kCtlPassword), QStringLiteral("typed"));
        test::PressSoftKey(d, str::Cancel);
    });
    EXPECT_EQ(RunModal(prompt), IDCANCEL);
    EXPECT_TRUE(prompt.Password().isEmpty());
}

struct RatioCase {
    QColor a;
    QColor b;
    double ratio; // as the accessibility guidelines' own examples give it
};

class ContrastRatios : public ::testing::TestWithParam<RatioCase> { };

TEST_P(ContrastRatios, MatchTheGuidelinesFigures)
{
    EXPECT_NEAR(ContrastRatio(GetParam().a, GetParam().b), GetParam().ratio, 0.01);
    EXPECT_NEAR(ContrastRatio(GetParam().b, GetParam().a), GetParam().ratio, 0.01);
}

// The ratio is (L1 + 0.05) / (L2 + 0.05) with the lighter luminance on top, so the order of the
// colours does not matter: black and white give 1.05 / 0.05 = 21, and red with 0.2126 gives 1.05 /
// 0.2626, about 4.0.
INSTANTIATE_TEST_SUITE_P(Pairs, ContrastRatios,
    ::testing::Values(RatioCase{Qt::black, Qt::white, 21.0}, RatioCase{Qt::red, Qt::red, 1.0},
        RatioCase{QColor(0x76, 0x76, 0x76), Qt::white, 4.54},
        RatioCase{QColor(0x77, 0x77, 0x77), Qt::white, 4.48},
        RatioCase{QColor(0xFF, 0x00, 0x00), Qt::white, 4.0}));

struct PaletteCase {
    const char* label;
    // Without a window colour the test leaves the palette alone, and the two text colours are not
    // used.
    std::optional<QColor> window; // none: the style's own palette
    QColor text;
    QColor disabledText;
};

class PasswordPromptLook : public ::testing::TestWithParam<PaletteCase> { };

TEST_P(PasswordPromptLook, DisabledPromptTextStaysLegible)
{
    // Saved here and restored after RunModal. An ASSERT in the script leaves only the lambda, so
    // the restoring line is still reached.
    const QPalette saved = QApplication::palette();
    if (GetParam().window) {
        QPalette palette = saved;
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            palette.setColor(group, QPalette::Window, *GetParam().window);
        palette.setColor(QPalette::Active, QPalette::WindowText, GetParam().text);
        palette.setColor(QPalette::Inactive, QPalette::WindowText, GetParam().text);
        palette.setColor(QPalette::Disabled, QPalette::WindowText, GetParam().disabledText);
        QApplication::setPalette(palette);
    }
    CPasswordDlg prompt;
    bool checked = false;
    ScopedModalHandler handler([&](QDialog& d) {
        QLabel* label = nullptr;
        for (QLabel* candidate : d.findChildren<QLabel*>()) {
            if (candidate->text() == QStringLiteral("Введите пароль пользователя"))
                label = candidate;
        }
        ASSERT_NE(label, nullptr);
        // Still the disabled look, in a colour of its own...
        EXPECT_FALSE(label->isEnabled());
        const QColor drawn = label->palette().color(QPalette::Disabled, QPalette::WindowText);
        EXPECT_NE(drawn.rgb(), label->palette().color(QPalette::Active, QPalette::WindowText).rgb());
        // ...that reads against the dialog's background, whether the window is active or not.
        for (auto group : {QPalette::Active, QPalette::Inactive}) {
            EXPECT_GE(ContrastRatio(drawn, d.palette().color(group, QPalette::Window)), kLegibleContrast)
                << drawn.name().toStdString();
        }
        // And the glyphs on the screen are drawn in it.
        const QImage image = d.grab(label->geometry()).toImage();
        const QColor background = d.palette().color(QPalette::Window);
        // 1.0 is the lowest possible ratio. The maximum is taken because antialiased edge pixels
        // are blends with the background and contrast less than the glyph's own colour.
        double best = 1.0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                best = std::max(best, ContrastRatio(image.pixelColor(x, y), background));
        }
        EXPECT_GE(best, kLegibleContrast);
        checked = true;
        test::PressSoftKey(d, str::Cancel);
    });
    RunModal(prompt);
    QApplication::setPalette(saved);
    EXPECT_TRUE(checked);
}

// The given disabled colours would be hard to read as they are: 0xD0 grey on 0xF0 has a ratio of
// about 1.35 and 0x5A on 0x35 about 1.78, so the label needs a colour of its own.
INSTANTIATE_TEST_SUITE_P(Palettes, PasswordPromptLook,
    ::testing::Values(PaletteCase{"StyleDefault", std::nullopt, {}, {}},
        PaletteCase{"PaleGreyOnLight", QColor(0xF0, 0xF0, 0xF0), Qt::black, QColor(0xD0, 0xD0, 0xD0)},
        PaletteCase{"DarkTheme", QColor(0x35, 0x35, 0x35), Qt::white, QColor(0x5A, 0x5A, 0x5A)},
        PaletteCase{"TintedDisabledText", QColor(0xFF, 0xFF, 0xF0), QColor(0x20, 0x20, 0x40),
            QColor(0xB0, 0xB0, 0xC8)}),
    [](const ::testing::TestParamInfo<PaletteCase>& p) { return std::string(p.param.label); });

} // namespace
} // namespace tovi
