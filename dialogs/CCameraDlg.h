#pragma once

#include <filesystem>

#include <QString>

#include "dialogs/CDialogFrame.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace tovi {

class CameraRecord;
class CameraTable;
class CLimitedEdit;

/// The camera editor (template 138): name, address with port, JPEG path, user and password.
/// In adding mode a name or address that a record of the table already has is refused. The
/// "..." key fills the JPEG path from the template picker. For an https camera it shows the
/// fingerprint of the certificate key pinned on first use, which "Забыть" forgets; a camera
/// whose address is changed forgets the pin of its old address. The rotation and mirror of the
/// camera's picture are kept in Tovi.ini under its address and JPEG path (WallSettings), so a
/// rename keeps them and a changed address takes them along.
class CCameraDlg final : public CDialogFrame {
    Q_OBJECT
public:
    static constexpr int kAddressMax = 127;
    static constexpr int kNameMax = 15;
    static constexpr int kPasswordMax = 15;
    static constexpr int kUserMax = 15;
    static constexpr int kJpegPathMax = 31;

    /// cameras is only read, for the checks of adding mode; folder is the program folder, where
    /// the picker finds the template file.
    CCameraDlg(QWidget* parent, const CameraTable& cameras, bool bEdit, std::filesystem::path folder);
    ~CCameraDlg() override;

    /// Before the run in editing mode: the name, address, JPEG path, user and password of the
    /// record being edited. In adding mode all five start empty.
    void SetCamera(const CameraRecord& record);
    /// After IDOK: a camera record of the five texts as the user left them.
    CameraRecord Camera() const;

protected:
    void DoDataExchange(DataExchange& dx) override;
    void OnOK() override;

private:
    void OnChooseTemplate();
    void OnForgetPinnedKey();
    void ShowPinnedKey();
    void WriteTurn();

    const CameraTable& m_cameras;
    const bool m_bEdit;
    const std::filesystem::path m_folder;
    CLimitedEdit* m_pNameEdit;
    CLimitedEdit* m_pAddressEdit;
    CLimitedEdit* m_pUserEdit;
    CLimitedEdit* m_pPasswordEdit;
    CLimitedEdit* m_pJpegPathEdit;
    QPushButton* m_pTemplateButton;
    QLabel* m_pPinnedKeyLabel;
    QLabel* m_pPinnedKey;
    QPushButton* m_pForgetButton;
    QComboBox* m_pTurnList;
    QCheckBox* m_pMirrorCheck;
    QString m_strOriginalJpegPath; ///< with the original address, where the turn was read
    QString m_strOriginalAddress;  ///< the edited record's address, whose pin the editor shows
    QString m_strAddress;
    QString m_strName;
    QString m_strPassword;
    QString m_strUser;
    QString m_strJpegPath;
};

} // namespace tovi
