#pragma once

#include <QString>
#include <QUrl>

#include "dialogs/CDialogFrame.h"

class QTextBrowser;

namespace tovi {

/// The help window (template 166, caption "Справка", key "Закрыть"): "Help.html" from the
/// program folder in an HTML view.
class CHelpDlg final : public CDialogFrame {
    Q_OBJECT
public:
    /// folder: the program folder with its trailing "/".
    CHelpDlg(QWidget* owner, const QString& folder);
    ~CHelpDlg() override;

    /// "file://" + folder + "Help.html", as the page is named.
    const QString& Url() const { return m_strUrl; }
    /// What the view loads: the same file as a well-formed file URL.
    QUrl Source() const;
    QTextBrowser* Browser() const { return m_pBrowser; }

protected:
    bool OnInitDialog() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void PlaceBrowser();

    QString m_strFolder;
    QString m_strUrl;
    QTextBrowser* m_pBrowser = nullptr;
};

} // namespace tovi
