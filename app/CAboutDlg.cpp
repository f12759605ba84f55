#include "app/CAboutDlg.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QMouseEvent>

#include "dialogs/CSoftKeyBar.h"
#include "platform/ui/StringTable.h"
#include "res/Pictures.h"
#include "res/StringTable.h"
#include "res/ToviMaker.h"

namespace tovi {

namespace {

QLabel* Picture(int bitmapId, QLabel* label)
{
    label->setPixmap(Bitmap(bitmapId, label->devicePixelRatioF()));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

} // namespace

CAboutDlg::CAboutDlg(QWidget* owner, UrlOpener opener)
    : CDialogFrame(owner, kDlgAbout, QSize(150, 103), kMenuBarClose)
    , m_opener(std::move(opener))
{
    Picture(kBitmapMakerLogo, Place(new QLabel, kBitmapMakerLogo, QRect(3, 61, 43, 39)));
    m_pText = Place(new QLabel(QStringLiteral("ABOUT")), kCtlAboutText, QRect(52, 20, 95, 39));
    m_pText->setAlignment(Qt::AlignCenter);
    m_pEmail
        = Place(new QLabel(QStringLiteral("EMAIL")), kCtlAboutEmail, QRect(52, 73, 95, 8), Stretch::Width);
    m_pEmail->setAlignment(Qt::AlignCenter);
    m_pWeb = Place(new QLabel(QStringLiteral("HTTP")), kCtlAboutWeb, QRect(52, 63, 95, 8), Stretch::Width);
    m_pWeb->setAlignment(Qt::AlignCenter);
    Picture(kBitmapProductLogo, Place(new QLabel, kBitmapProductLogo, QRect(3, 20, 43, 39)));
    // Below the links, beside the maker's logo: where this run keeps its files.
    m_pFolder = Place(new QLabel, kCtlAboutFolder, QRect(52, 85, 95, 8));
    m_pFolder->setAlignment(Qt::AlignCenter);
    m_pFolder->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_pTitle = AddTitle(QCoreApplication::translate("CAboutDlg", "О программе..."));
    for (QLabel* link : {m_pEmail, m_pWeb}) {
        link->setCursor(Qt::PointingHandCursor);
        link->installEventFilter(this);
    }
}

CAboutDlg::~CAboutDlg() = default;

void CAboutDlg::SetDataFolder(const QString& folder)
{
    m_strDataFolder = folder;
    m_pFolder->setToolTip(folder);
    ShowDataFolder();
}

void CAboutDlg::ShowDataFolder()
{
    if (!m_pFolder)
        return;
    if (m_strDataFolder.isEmpty()) {
        m_pFolder->clear();
        return;
    }
    // A long path loses its middle rather than its end, which names the folder.
    const QString text = QCoreApplication::translate("CAboutDlg", "Данные: ") + m_strDataFolder;
    m_pFolder->setText(m_pFolder->fontMetrics().elidedText(text, Qt::ElideMiddle, m_pFolder->width()));
}

void CAboutDlg::resizeEvent(QResizeEvent* event)
{
    CDialogFrame::resizeEvent(event);
    ShowDataFolder();
}

QString CAboutDlg::EmailTarget()
{
    return QStringLiteral("mailto:") + QString::fromUtf8(maker::kEmail);
}

QString CAboutDlg::WebTarget()
{
    return QString::fromUtf8(maker::kWeb);
}

bool CAboutDlg::OnInitDialog()
{
    CDialogFrame::OnInitDialog();
    m_underlinedFont = m_pEmail->font();
    m_underlinedFont.setUnderline(true);
    m_pEmail->setFont(m_underlinedFont);
    m_pWeb->setFont(m_underlinedFont);
    m_pText->setText(LoadString(str::AboutText));
    m_pEmail->setText(LoadString(str::AboutEmail));
    m_pWeb->setText(LoadString(str::AboutWeb));
    return true;
}

bool CAboutDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        auto* label = static_cast<QLabel*>(watched);
        // A tap is a release over the link, as a button would take it.
        if (mouse->button() == Qt::LeftButton && label->rect().contains(mouse->position().toPoint())) {
            Open(watched == m_pEmail ? EmailTarget() : WebTarget());
            return true;
        }
    }
    return CDialogFrame::eventFilter(watched, event);
}

void CAboutDlg::Open(const QString& target)
{
    const QUrl url(target, QUrl::StrictMode);
    if (m_opener)
        m_opener(url);
    else
        QDesktopServices::openUrl(url); // a target nothing can open has no visible effect
}

} // namespace tovi
