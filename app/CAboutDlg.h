#pragma once

#include <functional>

#include <QFont>
#include <QString>
#include <QUrl>

#include "dialogs/CDialogFrame.h"

class QLabel;
class QPlainTextEdit;

namespace tovi {

/// Opens a link target outside the program (mail program, browser); tests hand in a recorder.
using UrlOpener = std::function<void(const QUrl&)>;

/// The about dialog (template 153, key "Закрыть"): what the program is, its version and its
/// maker, with the maker's web and e-mail addresses as links.
class CAboutDlg final : public CDialogFrame {
    Q_OBJECT
public:
    /// opener empty: the desktop's handler (QDesktopServices::openUrl).
    explicit CAboutDlg(QWidget* owner, UrlOpener opener = {});
    ~CAboutDlg() override;

    /// Shows where this run keeps its data files (the choice made at start-up), whole and
    /// selectable; a tap opens the folder through the opener.
    void SetDataFolder(const QString& folder);
    QString DataFolder() const { return m_strDataFolder; }

    static QString EmailTarget();
    static QString WebTarget();

protected:
    bool OnInitDialog() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Open(const QString& target);
    void OpenUrl(const QUrl& url);

    UrlOpener m_opener;
    QLabel* m_pTitle = nullptr;
    QLabel* m_pText = nullptr;
    QLabel* m_pEmail = nullptr;
    QLabel* m_pWeb = nullptr;
    QPlainTextEdit* m_pFolder = nullptr;
    QString m_strDataFolder;
    QFont m_underlinedFont;
};

} // namespace tovi
