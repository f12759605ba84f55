/*
 * Builds the about box from labels and a read-only text field, and turns taps on the links or the
 * folder path into URLs to open. The constructor places the controls and makes the dialog the
 * event filter of whatever can be tapped; OnInitDialog then puts in the loaded texts and the
 * underlined font. eventFilter recognises a tap, and both kinds of target end in OpenUrl, which
 * picks the injected opener or the desktop.
 */
#include "app/CAboutDlg.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>

#include "dialogs/CSoftKeyBar.h"
#include "platform/ui/StringTable.h"
#include "res/Pictures.h"
#include "res/StringTable.h"
#include "res/ToviMaker.h"

namespace tovi {

namespace {

QLabel* Picture(int bitmapId, QLabel* label)
{
    // The pixel ratio is read from the label after Place has run, since callers pass Place's
    // result in as the argument.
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
    // Below the links, beside the maker's logo: where this run keeps its files, whole. A path
    // has few spaces, so it wraps anywhere; a longer one scrolls. A tap opens the folder.
    m_pFolder = Place(new QPlainTextEdit, kCtlAboutFolder, QRect(52, 82, 95, 19));
    m_pFolder->setReadOnly(true);
    m_pFolder->setCursorWidth(0); // read, not typed in
    m_pFolder->setFrameShape(QFrame::NoFrame);
    m_pFolder->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_pFolder->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pFolder->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // The field would paint its own background over the dialog's, so the filling is turned off for
    // the viewport and in the style sheet.
    m_pFolder->viewport()->setAutoFillBackground(false);
    m_pFolder->setBackgroundVisible(false);
    m_pFolder->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
    m_pFolder->viewport()->setCursor(Qt::PointingHandCursor);
    m_pFolder->setToolTip(LoadString(str::OpenDataFolderTip));
    // Mouse events of a scrolling field go to its viewport, so a filter on the field itself would
    // miss the release.
    m_pFolder->viewport()->installEventFilter(this);
    m_pTitle = AddTitle(QCoreApplication::translate("CAboutDlg", "О программе..."));
    for (QLabel* link : {m_pEmail, m_pWeb}) {
        link->setCursor(Qt::PointingHandCursor);
        link->installEventFilter(this);
    }
}

CAboutDlg::~CAboutDlg() = default;

void CAboutDlg::SetDataFolder(const QString& folder)
{
    // The bare path is kept apart from the shown text, whose prefix must not get into the URL. An
    // empty one also turns the tap off in eventFilter.
    m_strDataFolder = folder;
    if (folder.isEmpty())
        m_pFolder->clear();
    else
        m_pFolder->setPlainText(QCoreApplication::translate("CAboutDlg", "Данные: ") + folder);
}

QString CAboutDlg::EmailTarget()
{
    // Built from the maker constant and not from the label, so the wording of the link can change
    // without changing the address.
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
    // Handled first and left by its own return, because the code further down casts the watched
    // object to a label.
    if (watched == m_pFolder->viewport()) {
        // A tap opens the folder; a drag that selected some of the path only selects.
        if (event->type() == QEvent::MouseButtonRelease && !m_strDataFolder.isEmpty()) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton && !m_pFolder->textCursor().hasSelection()
                && m_pFolder->viewport()->rect().contains(mouse->position().toPoint()))
                OpenUrl(QUrl::fromLocalFile(m_strDataFolder));
        }
        // Not swallowed here even after a tap, so the release can still reach the field, which saw
        // the press.
        return CDialogFrame::eventFilter(watched, event);
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Qt keeps sending the mouse to the pressed label until release, so a press dragged off
        // the link arrives here with a position outside the label and opens nothing.
        auto* label = static_cast<QLabel*>(watched);
        // A tap is a release over the link, as a button would take it.
        if (mouse->button() == Qt::LeftButton && label->rect().contains(mouse->position().toPoint())) {
            // Whatever is not the e-mail label counts as the web link; a third link would need a
            // case of its own.
            Open(watched == m_pEmail ? EmailTarget() : WebTarget());
            return true;
        }
    }
    return CDialogFrame::eventFilter(watched, event);
}

void CAboutDlg::Open(const QString& target)
{
    OpenUrl(QUrl(target, QUrl::StrictMode));
}

void CAboutDlg::OpenUrl(const QUrl& url)
{
    // Tested before the opener is chosen, so an injected opener gets no empty URL either.
    if (url.isEmpty())
        return;
    if (m_opener)
        m_opener(url);
    else
        QDesktopServices::openUrl(url); // a target nothing can open has no visible effect
}

} // namespace tovi
