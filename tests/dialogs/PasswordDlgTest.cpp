#include "dialogs/CPasswordDlg.h"

#include <gtest/gtest.h>

#include "tests/dialogs/DialogTestKit.h"

namespace tovi {
namespace {

using test::Control;

class PasswordDlgTyped : public ::testing::TestWithParam<std::pair<QString, QString>> {};

TEST_P(PasswordDlgTyped, ReturnsWhatFitsAndNeverShowsIt)
{
    const auto& [typed, expected] = GetParam();
    CPasswordDlg prompt;
    test::MessageLog log;
    ScopedModalHandler handler([&](QDialog& d) {
        auto& edit = Control<QLineEdit>(d, 1014);
        EXPECT_EQ(d.focusWidget(), &edit);
        EXPECT_EQ(edit.echoMode(), QLineEdit::Password);
        test::TypeText(edit, typed);
        EXPECT_EQ(edit.text(), expected);
        if (!expected.isEmpty()) {
            EXPECT_FALSE(edit.displayText().contains(expected.left(3)));
        }
        test::PressSoftKey(d, 32864);
    });
    EXPECT_EQ(RunModal(prompt), IDOK);
    EXPECT_TRUE(log.shown.empty());
    EXPECT_EQ(prompt.Password(), expected);
}

INSTANTIATE_TEST_SUITE_P(Texts, PasswordDlgTyped,
                         ::testing::Values(std::pair{QString(), QString()},
                                           std::pair{QStringLiteral("пароль"), QStringLiteral("пароль")},
                                           std::pair{QStringLiteral("0123456789abcdef"), QStringLiteral("0123456789abcdef")},
                                           std::pair{QStringLiteral("0123456789abcdefX"), QStringLiteral("0123456789abcdef")}));

TEST(PasswordDlg, CancelReturnsNoPassword)
{
    CPasswordDlg prompt;
    ScopedModalHandler handler([&](QDialog& d) {
        test::TypeText(Control<QLineEdit>(d, 1014), QStringLiteral("typed"));
        test::PressSoftKey(d, 32863);
    });
    EXPECT_EQ(RunModal(prompt), IDCANCEL);
    EXPECT_TRUE(prompt.Password().isEmpty());
}

} // namespace
} // namespace tovi
