/*
 * Checks the view settings dialog against an INI file in a temporary folder. Each run builds a new
 * dialog on the fixture's one settings object, so a second run in the same test shows what the
 * first one stored. The tests cover the values shown without a file, what OK and Cancel do to the
 * file, how unusable values are read, and the table the rows are built from.
 */
#include <filesystem>
#include <fstream>

#include <QCheckBox>
#include <QComboBox>
#include <QSettings>
#include <QSpinBox>

#include <gtest/gtest.h>

#include "dialogs/CViewSettingsDlg.h"
#include "platform/system/ExtensionSettings.h"
#include "platform/system/ViewSettings.h"
#include "platform/ui/Language.h"
#include "tests/dialogs/DialogTestKit.h"
#include "tests/support/store/TempDir.h"

namespace tovi {
namespace {

using test::Control;
using test::MessageLog;
using test::PressSoftKey;

class ViewSettingsDlgTest : public ::testing::Test {
protected:
    // Only names the path. The file does not exist yet, and the first test relies on that when it
    // checks that Cancel has not created one.
    void SetUp() override { m_settings.Open(QString::fromStdString((m_folder / "Tovi.ini").string())); }

    int Run(const std::function<void(QDialog&)>& script)
    {
        CViewSettingsDlg dialog(nullptr, &m_settings);
        ScopedModalHandler handler([&](QDialog& d) { script(d); });
        return RunModal(dialog);
    }

    // Declared ahead of the settings so that it is destroyed after them, and the folder outlives
    // the object that points into it.
    test::TempDir m_folder;
    ExtensionSettings m_settings;
    MessageLog m_log;
};

TEST_F(ViewSettingsDlgTest, WithoutAFileEveryRowShowsTheHandheldsBehaviour)
{
    const int result = Run([](QDialog& d) {
        EXPECT_FALSE(Control<QCheckBox>(d, kCtlReconnect).isChecked());
        EXPECT_EQ(Control<QCheckBox>(d, kCtlReconnect).text(), QStringLiteral("Переподключаться к камере"));
        auto& cap = Control<QSpinBox>(d, kCtlFrameCap);
        EXPECT_EQ(cap.value(), 0);
        EXPECT_EQ(cap.text(), QStringLiteral("Частота кадров не ограничена"));
        // The text of a cap follows its value at once: 0 reads as unlimited, and 5 becomes a
        // sentence with the number in it. The changed value is also what the Cancel below has to
        // throw away.
        cap.setValue(5);
        EXPECT_EQ(cap.text(), QStringLiteral("Не чаще 5 кадров в секунду"));
        EXPECT_FALSE(Control<QCheckBox>(d, kCtlShowAge).isChecked());
        EXPECT_EQ(Control<QCheckBox>(d, kCtlShowAge).text(), QStringLiteral("Показывать возраст кадра"));
        auto& language = Control<QComboBox>(d, kCtlLanguage);
        EXPECT_EQ(language.currentText(), QStringLiteral("Русский"));
        ASSERT_EQ(language.count(), 2);
        EXPECT_EQ(language.itemText(1), QStringLiteral("English"));
        PressSoftKey(d, str::Cancel);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_FALSE(std::filesystem::exists(m_folder / "Tovi.ini")) << "a cancel writes nothing";
    // Reading the settings back without a file gives the same defaults that the rows showed.
    const ViewSettings read = ViewSettings::Read(m_settings);
    EXPECT_FALSE(read.reconnect);
    EXPECT_EQ(read.frameCap, 0);
    EXPECT_FALSE(read.showAge);
}

TEST_F(ViewSettingsDlgTest, OkWritesEveryRowUnderViewAndKeepsOtherKeys)
{
    // A key from another group, stored beforehand, to show that OK writes its own keys and does
    // not replace the whole file.
    m_settings.SetValue(QStringLiteral("Pins/camera"), QStringLiteral("ab:cd"));
    const int result = Run([](QDialog& d) {
        Control<QCheckBox>(d, kCtlReconnect).setChecked(true);
        Control<QSpinBox>(d, kCtlFrameCap).setValue(7);
        Control<QCheckBox>(d, kCtlShowAge).setChecked(true);
        Control<QComboBox>(d, kCtlLanguage).setCurrentIndex(1);
        PressSoftKey(d, str::Ok);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_TRUE(m_log.shown.empty());
    // A separate QSettings reads the keys by name, which pins the stored form: switches as the
    // word "true" and the language as the code "en", not as its index in the list.
    QSettings file(QString::fromStdString((m_folder / "Tovi.ini").string()), QSettings::IniFormat);
    EXPECT_EQ(file.value(QStringLiteral("View/Reconnect")).toString(), QStringLiteral("true"));
    EXPECT_EQ(file.value(QStringLiteral("View/FrameCap")).toInt(), 7);
    EXPECT_EQ(file.value(QStringLiteral("View/ShowAge")).toString(), QStringLiteral("true"));
    EXPECT_EQ(file.value(QStringLiteral("Pins/camera")).toString(), QStringLiteral("ab:cd"));
    EXPECT_EQ(file.value(QLatin1String(LanguageSettingKey)).toString(), QStringLiteral("en"));

    // The next run shows what was stored.
    Run([](QDialog& d) {
        EXPECT_TRUE(Control<QCheckBox>(d, kCtlReconnect).isChecked());
        EXPECT_EQ(Control<QSpinBox>(d, kCtlFrameCap).value(), 7);
        EXPECT_TRUE(Control<QCheckBox>(d, kCtlShowAge).isChecked());
        EXPECT_EQ(Control<QComboBox>(d, kCtlLanguage).currentText(), QStringLiteral("English"));
        PressSoftKey(d, str::Cancel);
    });
}

TEST_F(ViewSettingsDlgTest, OutOfRangeOrGarbledValuesShowTheirDefaults)
{
    {
        // The inner block closes the stream, so the text is in the file before the settings open
        // it again.
        std::ofstream ini(m_folder / "Tovi.ini");
        ini << "[View]\nReconnect=maybe\nFrameCap=100000\nShowAge=1\n[General]\nLanguage=xx\n";
    }
    m_settings.Open(QString::fromStdString((m_folder / "Tovi.ini").string()));
    // A cap of 100000 falls back to 0 and is not cut to the largest allowed value. "maybe" reads
    // as off and "xx" as Russian, while "1" is accepted as on, so one bad value does not spoil the
    // others.
    Run([](QDialog& d) {
        EXPECT_FALSE(Control<QCheckBox>(d, kCtlReconnect).isChecked());
        EXPECT_EQ(Control<QSpinBox>(d, kCtlFrameCap).value(), 0);
        EXPECT_TRUE(Control<QCheckBox>(d, kCtlShowAge).isChecked());
        EXPECT_EQ(Control<QComboBox>(d, kCtlLanguage).currentText(), QStringLiteral("Русский"));
        PressSoftKey(d, str::Cancel);
    });
}

// Ties the table to the dialog: a row's control number, written in decimal, is the object name of
// its widget. A new row has to raise the count here, stand below the previous one, and take a
// number from 1120 to 1139.
TEST_F(ViewSettingsDlgTest, RowsComeFromTheTableInItsOrderWithinTheDialogsNumbers)
{
    const auto& rows = CViewSettingsDlg::Rows();
    ASSERT_EQ(rows.size(), 4u);
    Run([&](QDialog& d) {
        EXPECT_EQ(d.objectName(), QStringLiteral("CViewSettingsDlg"));
        // Starts below zero so that a first row at the very top, y 0, still passes.
        int lastY = -1;
        for (const auto& row : rows) {
            QWidget* control = d.findChild<QWidget*>(QString::number(row.control));
            ASSERT_NE(control, nullptr) << row.control;
            EXPECT_GT(control->y(), lastY) << "one row under the other";
            lastY = control->y();
            EXPECT_GE(row.control, 1120);
            EXPECT_LE(row.control, 1139);
            // The language is the one row whose key may lie outside the View group.
            EXPECT_TRUE(
                row.key.startsWith(QLatin1String("View/")) || row.key == QLatin1String(LanguageSettingKey));
        }
        PressSoftKey(d, str::Cancel);
    });
}

} // namespace
} // namespace tovi
