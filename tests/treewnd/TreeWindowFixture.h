/*
 * Builds a program folder in a temporary directory, fills it with camera, outline and settings
 * files, and starts the tree window on it. A test writes its files first, because the window loads
 * them during Start, and then drives the window through the helpers that find items, select them,
 * type and press buttons. Message boxes are caught by a scoped handler that records them and
 * answers at once. A derived fixture adds a loopback camera server and a camera record that points
 * to it.
 */
#pragma once
// Shared by the tree window's tests: a program folder in a temporary directory, the store files
// written into it, and scripted answers for dialogs and message boxes.

#include <memory>
#include <string>
#include <vector>

#include <QDialog>
#include <QLineEdit>
#include <QString>
#include <QTimer>
#include <QTreeWidgetItem>

#include <gtest/gtest.h>

#include "platform/ui/MessageBox.h"
#include "platform/ui/ModalRun.h"
#include "store/CameraTable.h"
#include "store/SettingsRecord.h"
#include "store/StoreFiles.h"
#include "tests/support/CToviDlgProbe.h"
#include "tests/support/JpegSamples.h"
#include "tests/support/TestCameraServer.h"
#include "tests/support/store/TempDir.h"
#include "treewnd/CToviDlg.h"
#include "treewnd/CameraTreeWidget.h"

namespace tovi::test {

inline std::vector<std::uint8_t> Utf16Bytes(std::u16string_view text)
{
    std::vector<std::uint8_t> bytes;
    // Units are split low byte first and no byte order mark is added: a tab becomes 09 00.
    for (const char16_t unit : text) {
        bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    return bytes;
}

// The default address is on the loopback interface, so opening such a camera does not leave this
// machine.
inline CameraRecord Cam(std::u16string_view name, std::u16string_view address = u"127.0.0.1:9")
{
    return CameraRecord::Camera(name, address, u"snap.jpg", u"user", u"pw");
}

/// Records every message box and answers it with answer (IDOK unless told).
class ScopedMessages final {
public:
    explicit ScopedMessages(int answer = IDOK)
        : m_answer(answer)
    {
        // The handler captures this object, which is why copying is deleted: the installed handler
        // would keep pointing at the original.
        m_previous = SetMessageHandler([this](const ShownMessage& message) {
            shown.push_back(message);
            return m_answer;
        });
    }
    // Puts back the handler found at construction, so nested scopes must end in reverse order, as
    // local variables do.
    ~ScopedMessages() { SetMessageHandler(std::move(m_previous)); }
    ScopedMessages(const ScopedMessages&) = delete;
    ScopedMessages& operator=(const ScopedMessages&) = delete;

    std::vector<ShownMessage> shown;

private:
    int m_answer;
    MessageHandler m_previous;
};

/// A program folder with its store files, and the tree window started in it.
class TreeWindowTest : public ::testing::Test {
protected:
    // Belongs to the fixture and so outlives any window local to a test body; a window that writes
    // its files while being destroyed still finds the folder.
    TempDir dir;

    TreeWindowEnvironment Env() const
    {
        TreeWindowEnvironment env;
        env.folder = QString::fromStdString(dir.Folder());
        // Tests that raise signals switch this on themselves; the others leave the process's
        // handlers alone.
        env.handleSignals = false;
        env.viewer.stopWaitMs = 10;
        return env;
    }

    void WriteCameras(std::initializer_list<CameraRecord> records) const
    {
        CameraTable table;
        for (const CameraRecord& record : records)
            table.Append(record);
        // A failure here is reported but returns only from this helper, so the calling test goes
        // on.
        ASSERT_FALSE(WriteCameraFile(dir / CameraFileName, table));
    }
    void WriteOutlineText(std::u16string_view text) const
    {
        WriteBytes(dir / OutlineFileName, Utf16Bytes(text));
    }
    void WriteSettings(const SettingsRecord& settings) const
    {
        ASSERT_FALSE(WriteSettingsFile(dir / SettingsFileName, settings));
    }
    std::vector<std::uint8_t> Bytes(const char* name) const { return ReadBytes(dir / name); }
    bool Exists(const char* name) const { return std::filesystem::exists(dir / name); }

    /// Constructed and started; null when the start-up was refused.
    std::unique_ptr<CToviDlg> Start(TreeWindowEnvironment env)
    {
        auto window = std::make_unique<CToviDlg>(std::move(env));
        // A refused window is destroyed on return. Tests that need to inspect one construct it
        // themselves.
        if (!window->OnInitDialog())
            return nullptr;
        // The window is shown without a modal run, so control returns to the test, which has to
        // let events run where it needs them.
        window->show();
        return window;
    }
    std::unique_ptr<CToviDlg> Start() { return Start(Env()); }

    static QTreeWidgetItem* Item(CToviDlg& window, const QString& path)
    {
        // "A/B": item B under top-level item A.
        QTreeWidgetItem* found = nullptr;
        // For "Офис/Вход" the first round searches the top level, as found is still null, and the
        // second searches the children of "Офис". The first item with a matching text wins, and a
        // missing part gives null.
        for (const QString& part : path.split(QLatin1Char('/'))) {
            const int count = found ? found->childCount() : CToviDlgProbe::Tree(window).topLevelItemCount();
            QTreeWidgetItem* next = nullptr;
            for (int i = 0; i < count && !next; ++i) {
                QTreeWidgetItem* candidate
                    = found ? found->child(i) : CToviDlgProbe::Tree(window).topLevelItem(i);
                if (candidate->text(0) == part)
                    next = candidate;
            }
            if (!next)
                return nullptr;
            found = next;
        }
        return found;
    }
    static void Select(CToviDlg& window, QTreeWidgetItem* item)
    {
        // With a null item this leaves nothing selected, though the current item stays as it was.
        CToviDlgProbe::Tree(window).clearSelection();
        if (item) {
            CToviDlgProbe::Tree(window).setCurrentItem(item);
            item->setSelected(true);
        }
    }
    static void Type(QDialog& dialog, int id, const QString& text)
    {
        auto* edit = FindControl<QLineEdit>(dialog, id);
        ASSERT_NE(edit, nullptr) << id;
        // Replaces the whole text and does not append to what the field already holds.
        edit->setText(text);
    }
    static void PressOk(QDialog& dialog) { EXPECT_TRUE(PressButton(dialog, QString::number(str::Ok))); }
    static void PressCancel(QDialog& dialog)
    {
        EXPECT_TRUE(PressButton(dialog, QString::number(str::Cancel)));
    }
};

/// The program folder holds one camera, "Офис/Двор", served by a loopback test camera.
class LoopbackCameraTest : public TreeWindowTest {
protected:
    void SetUp() override
    {
        const std::vector<std::uint8_t> jpeg = EncodeTestJpeg(64, 48);
        // The path served here must match the picture name in the camera record below, or the
        // window would ask for something the server does not have.
        m_server.Serve("/yard.jpg", ScriptedAnswer::Ok(std::string(jpeg.begin(), jpeg.end())));
        const std::u16string address = QString::fromStdString(m_server.Address()).toStdU16String();
        WriteCameras(
            {CameraRecord::Group(u"Офис"), CameraRecord::Camera(u"Двор", address, u"yard.jpg", u"", u"")});
        WriteOutlineText(u"Офис\r\n\tДвор\r\n");
    }

    /// The user's double tap on the camera, once the window's run has begun.
    static void OpenCameraSoon(CToviDlg& window)
    {
        // The timer fires once the event loop runs, so this can be called before a run that
        // blocks. With the window as context, the call is dropped if the window is destroyed
        // first.
        QTimer::singleShot(0, &window, [&window] {
            Select(window, Item(window, QStringLiteral("Офис/Двор")));
            window.OnDblClk();
        });
    }

    TestCameraServer m_server;
};

} // namespace tovi::test
