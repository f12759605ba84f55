// Names that start with U+FEFF (a byte-order mark's code unit) through the real tree window and
// its dialogs: read into the tree, shown and given back by each editor, written out again.
#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

#include "dialogs/CCameraDlg.h"
#include "dialogs/CGroupDlg.h"
#include "dialogs/CSettingsDlg.h"
#include "tests/support/CToviDlgProbe.h"
#include "tests/treewnd/TreeWindowFixture.h"

namespace tovi::test {
namespace {

// Takes a group and a camera whose names start with U+FEFF through reading, editing, the settings
// lists and writing, and checks that the mark stays. SetUp writes both files, keeps their bytes
// and only then starts the window, so the tests can compare what the window writes with what it
// read. The settings test closes that window and starts another, because its settings file has to
// exist before the start.
const QString kGroup = QStringLiteral("\uFEFFОфис");
const QString kCamera = QStringLiteral("\uFEFFДвор");

class LeadingMarkTest : public TreeWindowTest {
protected:
    void SetUp() override
    {
        WriteCameras({CameraRecord::Group(kGroup.toStdU16String()), Cam(kCamera.toStdU16String())});
        // As the outline writer puts a first item that starts with the mark: one more tab a line.
        WriteOutlineText(u"\t\uFEFFОфис\r\n\t\t\uFEFFДвор\r\n");
        m_cameraBytes = Bytes(CameraFileName);
        m_outlineBytes = Bytes(OutlineFileName);
        // A tab and then the mark, in little-endian UTF-16. The extra tab keeps FF FE from being
        // the file's first two bytes, where it would read as a byte-order mark.
        ASSERT_EQ(std::vector<std::uint8_t>(m_outlineBytes.begin(), m_outlineBytes.begin() + 4),
            (std::vector<std::uint8_t>{0x09, 0x00, 0xFF, 0xFE}));
        window = Start();
        ASSERT_TRUE(window);
    }

    std::unique_ptr<CToviDlg> window;
    std::vector<std::uint8_t> m_cameraBytes;
    std::vector<std::uint8_t> m_outlineBytes;
};

TEST_F(LeadingMarkTest, TheTreeWindowReadsAndWritesTheMarkAndLinksTheItems)
{
    ASSERT_EQ(CToviDlgProbe::Tree(*window).topLevelItemCount(), 1);
    QTreeWidgetItem* group = CToviDlgProbe::Tree(*window).topLevelItem(0);
    EXPECT_EQ(group->text(0), kGroup);
    // A linked group has image 1, a linked camera image 0.
    EXPECT_EQ(CameraTreeWidget::Image(group), 1) << "the group is linked to its record";
    EXPECT_TRUE(CameraTreeWidget::IsBold(group));
    ASSERT_EQ(group->childCount(), 1);
    EXPECT_EQ(group->child(0)->text(0), kCamera);
    EXPECT_EQ(CameraTreeWidget::Image(group->child(0)), 0);
    // Closing writes the files, so the comparisons below see the window's output and not SetUp's.
    window->DestroyWindow();
    EXPECT_EQ(Bytes(OutlineFileName), m_outlineBytes);
    EXPECT_EQ(Bytes(CameraFileName), m_cameraBytes);
}

TEST_F(LeadingMarkTest, TheEditorsShowTheMarkAndGiveItBack)
{
    for (const QString& path : {kGroup, kGroup + QLatin1Char('/') + kCamera}) {
        // Fresh in each pass, so an editor that did not open leaves it empty and fails the
        // comparison.
        QString shown;
        // Has to be in place before OnEdit, which does not return until the dialog is closed; the
        // handler reads the name and presses OK unchanged.
        ScopedModalHandler modal([&](QDialog& dialog) {
            shown = FindControl<QLineEdit>(dialog, kCtlName)->text();
            PressOk(dialog);
        });
        Select(*window, Item(*window, path));
        window->OnEdit();
        // The last part of the path is the item's own name: the whole path for the group, the part
        // after the slash for the camera.
        EXPECT_EQ(shown, path.section(QLatin1Char('/'), -1));
    }
    EXPECT_EQ(CToviDlgProbe::Cameras(*window).At(0).Name(), kGroup.toStdU16String());
    EXPECT_EQ(CToviDlgProbe::Cameras(*window).At(1).Name(), kCamera.toStdU16String());
    EXPECT_EQ(Bytes(CameraFileName), m_cameraBytes) << "written after the edits, unchanged";
    EXPECT_EQ(Bytes(OutlineFileName), m_outlineBytes);
}

TEST_F(LeadingMarkTest, TheSettingsListsFindTheSavedNameWithTheMark)
{
    window.reset();
    SettingsRecord settings;
    settings.SetTopLeftCamera(kCamera.toStdU16String());
    WriteSettings(settings);
    window = Start();
    ASSERT_TRUE(window);
    QString shown;
    ScopedModalHandler modal([&](QDialog& dialog) {
        ASSERT_NE(qobject_cast<CSettingsDlg*>(&dialog), nullptr);
        shown = FindControl<QComboBox>(dialog, kCtlTopLeftCamera)->currentText();
        PressOk(dialog);
    });
    window->OnSettings();
    EXPECT_EQ(shown, kCamera);
    // OK takes the name back from the list, so a mark lost there would show here even if the list
    // had displayed it properly.
    EXPECT_EQ(CToviDlgProbe::Settings(*window).TopLeftCamera(), kCamera.toStdU16String());
}

} // namespace
} // namespace tovi::test
