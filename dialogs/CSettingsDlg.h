#pragma once

#include <filesystem>

#include <QString>
#include <QStringList>

#include "dialogs/CDialogFrame.h"
#include "store/SettingsRecord.h"

class QCheckBox;
class QComboBox;

namespace tovi {

/// The settings dialog (template 134): the login password switch and the three cameras of the
/// 2+1 layout. "Ок" writes the whole record to the settings file; the caller then takes it over.
class CSettingsDlg final : public CDialogFrame {
    Q_OBJECT
public:
    /// The entry that stands for "no camera"; stored as this very text.
    static const QString& NoCamera();

    explicit CSettingsDlg(QWidget* parent = nullptr);
    ~CSettingsDlg() override;

    /// The record to edit (all 140 bytes; the spare bytes go through unchanged).
    void SetSettings(const SettingsRecord& settings) { m_settings = settings; }
    void SetSettingsFile(std::filesystem::path file) { m_settingsFile = std::move(file); }
    /// The names of the camera records (no groups), in table order.
    void SetCameraNames(QStringList names) { m_cameraNames = std::move(names); }

    /// The working copy: after IDOK the record that was written to the settings file.
    const SettingsRecord& Settings() const { return m_settings; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void OnPasswordSwitch();
    void SelectSaved(QComboBox& list, const std::u16string& saved);

    QCheckBox* m_pPasswordCheck;
    QComboBox* m_pTopLeftList;
    QComboBox* m_pTopRightList;
    QComboBox* m_pBottomList;
    SettingsRecord m_settings;
    std::filesystem::path m_settingsFile;
    QStringList m_cameraNames;
};

} // namespace tovi
