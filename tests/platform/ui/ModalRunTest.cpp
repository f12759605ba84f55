/*
 * Checks how modal dialogs and message boxes run when a handler answers them in place of a user.
 * RunModal shows the dialog, passes it to the handler in force and returns the code the dialog was
 * closed with, or IDCANCEL if the handler left it open. Handlers are scoped: the innermost one
 * answers, also for dialogs opened while it is running, and the one before it comes back when the
 * scope ends. Message boxes have a similar handler, whose return value becomes the answer of the
 * call.
 */
#include "platform/ui/ModalRun.h"

#include <vector>

#include <QDialog>
#include <QFileInfo>
#include <QPushButton>

#include <gtest/gtest.h>

#include "platform/ui/MessageBox.h"
#include "res/StringTable.h"

namespace tovi {
namespace {

// A dialog with a key that closes it with IDOK and one that opens a nested dialog.
class KeyDialog final : public QDialog {
public:
    KeyDialog()
    {
        auto* ok = new QPushButton(QStringLiteral("Ок"), this);
        ok->setObjectName(QStringLiteral("ok"));
        connect(ok, &QPushButton::clicked, this, [this] { done(IDOK); });
        auto* nested = new QPushButton(QStringLiteral("..."), this);
        nested->setObjectName(QStringLiteral("nested"));
        // The nested dialog lives on the stack of this slot, so RunModal has to be finished with
        // it before the slot returns.
        connect(nested, &QPushButton::clicked, this, [this] {
            QDialog inner(this);
            inner.setObjectName(QStringLiteral("inner"));
            m_nInnerResult = RunModal(inner);
        });
    }
    // Stays -1 until a nested run has returned, so a test can tell "never opened" from a real
    // result.
    int m_nInnerResult = -1;
};

TEST(ModalRun, HandlerSeesTheShownDialogAndItsKeyDecidesTheResult)
{
    KeyDialog dialog;
    bool wasVisible = false;
    ScopedModalHandler handler([&](QDialog& d) {
        // Recorded inside the handler, since the dialog is hidden again by the time RunModal
        // returns.
        wasVisible = d.isVisible();
        EXPECT_TRUE(PressButton(d, QStringLiteral("ok")));
    });
    EXPECT_EQ(RunModal(dialog), IDOK);
    EXPECT_TRUE(wasVisible);
    EXPECT_FALSE(dialog.isVisible());
}

TEST(ModalRun, DialogLeftOpenIsCancelledAndUnknownButtonIsReported)
{
    KeyDialog dialog;
    // PressButton finds buttons by object name, not by their label, and returns false when there
    // is none of that name.
    ScopedModalHandler handler([](QDialog& d) { EXPECT_FALSE(PressButton(d, QStringLiteral("none"))); });
    EXPECT_EQ(RunModal(dialog), IDCANCEL);
    EXPECT_FALSE(dialog.isVisible());
}

TEST(ModalRun, NestedRunsReachTheSameHandlerAndScopesRestore)
{
    std::vector<QString> seen;
    {
        ScopedModalHandler outer([&](QDialog&) { seen.push_back(QStringLiteral("outer")); });
        {
            ScopedModalHandler handler([&](QDialog& d) {
                seen.push_back(d.objectName());
                // The handler is entered twice, the second time from within the first: pressing
                // "nested" for the outer dialog runs the inner one, which is closed with IDOK.
                // Back in the first call nothing closes the outer dialog, hence its IDCANCEL
                // below.
                if (d.objectName() == QLatin1String("inner"))
                    d.done(IDOK);
                else
                    PressButton(d, QStringLiteral("nested"));
            });
            KeyDialog dialog;
            dialog.setObjectName(QStringLiteral("outerDialog"));
            EXPECT_EQ(RunModal(dialog), IDCANCEL);
            EXPECT_EQ(dialog.m_nInnerResult, IDOK);
        }
        // The inner scope has ended, so this dialog goes to the first handler again and adds
        // "outer" as the last entry.
        QDialog plain;
        RunModal(plain);
    }
    EXPECT_EQ(seen,
        (std::vector<QString>{
            QStringLiteral("outerDialog"), QStringLiteral("inner"), QStringLiteral("outer")}));
}

TEST(MessageBoxSeam, HandlerReadsTextTypeCaptionOwnerAndAnswers)
{
    std::vector<ShownMessage> shown;
    ScopedMessageHandler handler([&](const ShownMessage& m) {
        shown.push_back(m);
        return m.type == MB_YESNO_QUESTION ? IDNO : IDOK;
    });
    QDialog owner;
    EXPECT_EQ(ShowMessageById(&owner, str::ConfirmDelete, MB_YESNO_QUESTION), IDNO);
    // The percent sign must come through unchanged: the text is shown as it is and not read as a
    // format.
    EXPECT_EQ(ShowMessageBox(nullptr, QStringLiteral("100% сбой"), MB_ICONHAND), IDOK);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].owner, &owner);
    EXPECT_EQ(shown[0].text, QStringLiteral("Удалить?"));
    EXPECT_EQ(shown[0].type, MB_YESNO_QUESTION);
    EXPECT_EQ(shown[0].caption, QStringLiteral("tst_platform_ui_ModalRun"));
    EXPECT_EQ(shown[1].text, QStringLiteral("100% сбой"));
    EXPECT_EQ(shown[1].type, MB_ICONHAND);
}

} // namespace
} // namespace tovi
