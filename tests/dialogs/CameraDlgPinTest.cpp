// The camera editor's pinned certificate key: shown, forgotten on request, and forgotten when
// the camera's address changes.
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include "dialogs/CCameraDlg.h"
#include "platform/system/PinnedKeys.h"
#include "platform/ui/StringTable.h"
#include "store/CameraTable.h"
#include "tests/dialogs/DialogTestKit.h"
#include "tests/support/store/TempDir.h"

namespace tovi {
namespace {

using test::Control;

// Opens the camera editor on a given address and checks its certificate row against the store of
// pinned keys. SetUp pins one known key for one host, and Edit runs the dialog modally while a
// callback works its controls and then closes it. What the callback sees covers the row itself;
// the pin read after Edit returns shows what cancelling or accepting did to the store.
const QString kHost = QStringLiteral("cam.example:8443");
// 32 equal bytes give a fingerprint that is easy to foresee: it begins with 5A:5A: and goes on the
// same way.
const QString kKey = QStringLiteral("sha256//") + QString::fromLatin1(QByteArray(32, '\x5a').toBase64());

class CameraDlgPinTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(PinKey(kHost, kKey)); }
    void TearDown() override { ForgetPinnedKey(kHost); }

    // Runs the editor on a camera of that address; inside, `act` sees the dialog.
    int Edit(const char16_t* address, const std::function<void(QDialog&)>& act)
    {
        CCameraDlg dialog(nullptr, m_table, true, m_folder.Path());
        dialog.SetCamera(CameraRecord::Camera(u"Двор", address, u"snap.jpg", u"", u""));
        // The handler has to be in place before RunModal, which returns only when the dialog is
        // closed; each callback therefore ends with reject() or the Ok key.
        ScopedModalHandler handler([&](QDialog& d) { act(d); });
        return RunModal(dialog);
    }

    CameraTable m_table;
    test::TempDir m_folder;
};

TEST_F(CameraDlgPinTest, ShowsTheFingerprintAndForgetsItOnRequest)
{
    // The capitals and the path differ from kHost on purpose: the pin must be found by host and
    // port, whatever the case.
    Edit(u"https://Cam.Example:8443/video", [](QDialog& d) {
        auto& label = Control<QLabel>(d, kCtlPinnedKey);
        auto& forget = Control<QPushButton>(d, kCtlForgetPinnedKey);
        EXPECT_TRUE(label.isVisible());
        // The whole fingerprint is in the tooltip and goes to the clipboard; the row shows as
        // much as fits, its two ends.
        const QString whole = KeyFingerprint(kKey);
        EXPECT_EQ(label.toolTip(), whole);
        EXPECT_TRUE(label.text().startsWith(QStringLiteral("5A:5A:")));
        EXPECT_LE(label.fontMetrics().horizontalAdvance(label.text()), label.contentsRect().width());
        EXPECT_TRUE(label.text() == whole || label.text().contains(QChar(0x2026)))
            << label.text().toStdString();
        ASSERT_EQ(label.actions().size(), 1);
        // Emptied first, so that text left from earlier cannot pass for the copy.
        QGuiApplication::clipboard()->clear();
        label.actions().front()->trigger();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), whole);
        // Wider, it shows the whole.
        d.resize(d.width() + label.fontMetrics().horizontalAdvance(whole), d.height());
        EXPECT_EQ(label.text(), whole);
        EXPECT_TRUE(forget.isEnabled());
        // The key goes at the click itself, before the dialog is closed, so the cancel that
        // follows does not bring it back.
        forget.click();
        EXPECT_TRUE(PinnedKey(kHost).isEmpty());
        EXPECT_EQ(label.text(), LoadString(str::PinnedKeyNone));
        EXPECT_FALSE(forget.isEnabled());
        d.reject();
    });
}

TEST_F(CameraDlgPinTest, APlainAddressHasNoCertificateRow)
{
    Edit(u"cam.example:8443", [](QDialog& d) {
        EXPECT_FALSE(Control<QLabel>(d, kCtlPinnedKey).isVisible());
        EXPECT_FALSE(Control<QPushButton>(d, kCtlForgetPinnedKey).isVisible());
        // The row's caption has to be hidden too, not just the key and the button; it is found by
        // its text.
        for (const QLabel* label : d.findChildren<QLabel*>())
            EXPECT_TRUE(!label->isVisible() || label->text() != LoadString(str::PinnedKeyLabel));
        // An https address typed in brings the row, with no key yet for that camera.
        Control<QLineEdit>(d, kCtlAddress).setText(QStringLiteral("https://cam.example:8443/video"));
        EXPECT_TRUE(Control<QLabel>(d, kCtlPinnedKey).isVisible());
        EXPECT_EQ(Control<QLabel>(d, kCtlPinnedKey).text(), LoadString(str::PinnedKeyNone));
        EXPECT_FALSE(Control<QPushButton>(d, kCtlForgetPinnedKey).isEnabled());
        d.reject();
    });
    // The typed address was cancelled, so the pin that SetUp made for this host is still there.
    EXPECT_EQ(PinnedKey(kHost), kKey);
}

TEST_F(CameraDlgPinTest, AChangedAddressForgetsThePinAnUnchangedOneKeepsIt)
{
    // The unchanged run has to come first, as the second run removes the pin that this one must
    // keep.
    EXPECT_EQ(
        Edit(u"https://cam.example:8443/video", [](QDialog& d) { test::PressSoftKey(d, str::Ok); }), IDOK);
    EXPECT_EQ(PinnedKey(kHost), kKey);
    EXPECT_EQ(
        Edit(u"https://cam.example:8443/video",
            [](QDialog& d) {
                // Only the host differs, cam2 for cam; port and path stay the same, and that is
                // enough to drop the old host's pin.
                Control<QLineEdit>(d, kCtlAddress).setText(QStringLiteral("https://cam2.example:8443/video"));
                test::PressSoftKey(d, str::Ok);
            }),
        IDOK);
    EXPECT_TRUE(PinnedKey(kHost).isEmpty());
}

} // namespace
} // namespace tovi
