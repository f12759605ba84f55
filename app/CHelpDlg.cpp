#include "app/CHelpDlg.h"

#include <cstdio>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextBrowser>

#include "dialogs/CSoftKeyBar.h"
#include "platform/ui/Language.h"

namespace tovi {

CHelpDlg::CHelpDlg(QWidget* owner, const QString& folder)
    : CDialogFrame(owner, kDlgHelp, QSize(132, 134), kMenuBarClose)
    , m_strFolder(folder)
    , m_strUrl(QStringLiteral("file://%1").arg(folder) + LocalizedFileName(QStringLiteral("Help.html")))
{
    setWindowTitle(QCoreApplication::translate("CHelpDlg", "Справка"));
    SetFillCallerHeight(true);
}

CHelpDlg::~CHelpDlg() = default;

QUrl CHelpDlg::Source() const
{
    // The formed text would read a "#" or "?" in the folder's name as a fragment or a query and
    // load another file; a file URL made from the path names exactly Help.html in that folder.
    return QUrl::fromLocalFile(m_strFolder + LocalizedFileName(QStringLiteral("Help.html")));
}

bool CHelpDlg::OnInitDialog()
{
    CDialogFrame::OnInitDialog();
    m_pBrowser = new QTextBrowser(this);
    m_pBrowser->setFrameShape(QFrame::Box);
    m_pBrowser->setLineWidth(1);
    PlaceBrowser();
    QUrl source = Source();
    if (!QFileInfo(source.toLocalFile()).isReadable()) {
        std::fprintf(stderr, "tovi: cannot read the help page %s\n",
            QDir::toNativeSeparators(source.toLocalFile()).toLocal8Bit().constData());
        std::fflush(stderr);
        // The Russian page is better than none when the translated one is missing.
        const QUrl russian = QUrl::fromLocalFile(m_strFolder + QStringLiteral("Help.html"));
        if (QFileInfo(russian.toLocalFile()).isReadable())
            source = russian;
    }
    m_pBrowser->setSource(source);
    m_pBrowser->show();
    return true;
}

void CHelpDlg::resizeEvent(QResizeEvent* event)
{
    CDialogFrame::resizeEvent(event);
    // The page follows the window, so its text reflows to the new width.
    if (m_pBrowser)
        PlaceBrowser();
}

void CHelpDlg::PlaceBrowser()
{
    const auto* bar = findChild<CSoftKeyBar*>();
    const int barHeight = bar ? bar->sizeHint().height() : 0;
    m_pBrowser->setGeometry(3, 3, width() - 6, height() - barHeight - 6);
}

} // namespace tovi
