/*
 * Edits one camera record: name, address, picture path, login, turn and mirror, with a row for the
 * key pinned to an https host. SetCamera fills the member strings and remembers the original
 * address and path; DoDataExchange moves the strings to and from the edits, and Camera builds a
 * record from them. OnOK checks the input first and only then touches the stored key and turn,
 * which are kept apart from the record and looked up by the original address.
 */
#include "dialogs/CCameraDlg.h"

#include <string>
#include <vector>

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>

#include "dialogs/CLimitedEdit.h"
#include "dialogs/CSoftKeyBar.h"
#include "dialogs/CTemplateDlg.h"
#include "dialogs/DataExchange.h"
#include "dialogs/DuplicateCheck.h"
#include "platform/system/ExtensionSettings.h"
#include "platform/system/PinnedKeys.h"
#include "platform/system/Utf16Text.h"
#include "platform/system/WallSettings.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ModalRun.h"
#include "platform/ui/StringTable.h"
#include "res/StringTable.h"
#include "store/CameraTable.h"

namespace tovi {

namespace {

constexpr Qt::Alignment kLabelAlignment = Qt::AlignLeft | Qt::AlignVCenter;
// Each value is also stored as its list item's data, so SetCamera finds a row by degrees and
// WriteTurn reads the degrees back without parsing the text.
constexpr int kTurns[] = {0, 90, 180, 270};

// The fingerprint in the room its row has: elided in the middle, the whole of it in the tooltip
// and on the clipboard ("Копировать" in the context menu, or Ctrl+C with the focus on it).
class FingerprintLabel final : public QLabel {
public:
    FingerprintLabel()
    {
        setFocusPolicy(Qt::ClickFocus);
        setContextMenuPolicy(Qt::ActionsContextMenu);
        m_pCopy = new QAction(LoadString(str::PinnedKeyCopy), this);
        m_pCopy->setShortcut(QKeySequence::Copy);
        // With this context Ctrl+C reaches the action only while the label itself has the focus,
        // so copying in the dialog's edits is not taken over. The click focus policy above is what
        // lets the label get that focus.
        m_pCopy->setShortcutContext(Qt::WidgetShortcut);
        connect(m_pCopy, &QAction::triggered, this,
            [this] { QGuiApplication::clipboard()->setText(m_strWhole); });
        addAction(m_pCopy);
    }

    /// shown: what stands there when there is no key (empty whole).
    void SetWhole(const QString& whole, const QString& shown)
    {
        m_strWhole = whole;
        m_strShown = whole.isEmpty() ? shown : whole;
        // With no key the label shows a placeholder, and there is nothing to copy.
        m_pCopy->setEnabled(!whole.isEmpty());
        setToolTip(whole);
        Elide();
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        // The text is cut again from m_strShown, not from the already shortened label text, so a
        // widened row gets its characters back.
        Elide();
    }

private:
    void Elide() { setText(fontMetrics().elidedText(m_strShown, Qt::ElideMiddle, contentsRect().width())); }

    QAction* m_pCopy;
    QString m_strWhole;
    QString m_strShown;
};

// Gathers one text of every record in table order for the duplicate check. field is a pointer to a
// CameraRecord getter, such as &CameraRecord::Name.
template <class Field>
std::vector<std::u16string> Collect(const CameraTable& cameras, Field field)
{
    std::vector<std::u16string> values;
    values.reserve(static_cast<std::size_t>(cameras.Count()));
    for (std::int32_t i = 0; i < cameras.Count(); ++i)
        values.push_back((cameras.At(i).*field)());
    return values;
}

} // namespace

CCameraDlg::CCameraDlg(QWidget* parent, const CameraTable& cameras, bool bEdit, std::filesystem::path folder)
    : CDialogFrame(parent, kDlgCamera, QSize(156, 119), kMenuBarOkCancel)
    , m_cameras(cameras)
    , m_bEdit(bEdit)
    , m_folder(std::move(folder))
{
    setObjectName(QStringLiteral("CCameraDlg"));
    // Template order, which is also the tab order.
    AddLabel(
        QCoreApplication::translate("CCameraDlg", "Название камеры"), QRect(3, 20, 66, 12), kLabelAlignment);
    m_pNameEdit = Place(new CLimitedEdit, kCtlName, QRect(71, 20, 82, 12), Stretch::Width);
    AddLabel(
        QCoreApplication::translate("CCameraDlg", "IP адрес : порт"), QRect(3, 34, 66, 12), kLabelAlignment);
    m_pAddressEdit = Place(new CLimitedEdit, kCtlAddress, QRect(71, 34, 82, 12), Stretch::Width);
    AddLabel(
        QCoreApplication::translate("CCameraDlg", "Пользователь"), QRect(3, 62, 66, 12), kLabelAlignment);
    m_pUserEdit = Place(new CLimitedEdit, kCtlUser, QRect(71, 62, 82, 12), Stretch::Width);
    AddLabel(QCoreApplication::translate("CCameraDlg", "Пароль"), QRect(3, 76, 66, 12), kLabelAlignment);
    m_pPasswordEdit = Place(new CLimitedEdit, kCtlPassword, QRect(71, 76, 82, 12), Stretch::Width);
    m_pPasswordEdit->setEchoMode(QLineEdit::Password);
    AddLabel(QCoreApplication::translate("CCameraDlg", "Ресурс JPEG"), QRect(3, 48, 66, 12), kLabelAlignment);
    m_pJpegPathEdit = Place(new CLimitedEdit, kCtlJpegPath, QRect(71, 48, 66, 12), Stretch::Width);
    m_pTemplateButton = Place(new QPushButton(QStringLiteral("...")), kCtlTemplateButton,
        QRect(139, 48, 14, 12), Stretch::MoveRight);
    // Not an auto-default button, so Enter in an edit is not taken as a click on it.
    m_pTemplateButton->setAutoDefault(false);
    m_pPinnedKeyLabel = AddLabel(LoadString(str::PinnedKeyLabel), QRect(3, 90, 66, 12), kLabelAlignment);
    m_pPinnedKey = Place(new FingerprintLabel, kCtlPinnedKey, QRect(71, 90, 50, 12), Stretch::Width);
    m_pForgetButton = Place(new QPushButton(LoadString(str::PinnedKeyForget)), kCtlForgetPinnedKey,
        QRect(123, 90, 30, 12), Stretch::MoveRight);
    m_pForgetButton->setAutoDefault(false);
    connect(m_pForgetButton, &QPushButton::clicked, this, &CCameraDlg::OnForgetPinnedKey);
    // Only an https camera has a certificate: the row follows the address as it is typed.
    connect(m_pAddressEdit, &QLineEdit::textChanged, this, &CCameraDlg::ShowPinnedKey);
    // ShowPinnedKey uses the address edit, the fingerprint label and the forget button, so this
    // first call has to come after all three are placed.
    ShowPinnedKey();
    AddLabel(LoadString(str::TurnLabel), QRect(3, 104, 66, 12), kLabelAlignment);
    m_pTurnList = Place(new QComboBox, kCtlTurn, QRect(71, 104, 34, 12));
    for (const int degrees : kTurns)
        m_pTurnList->addItem(QString::number(degrees) + QChar(0x00B0), degrees);
    m_pMirrorCheck
        = Place(new QCheckBox(LoadString(str::Mirror)), kCtlMirror, QRect(109, 104, 44, 12), Stretch::Width);
    AddTitle(QCoreApplication::translate("CCameraDlg", "Добавить камеру"));
    connect(m_pTemplateButton, &QPushButton::clicked, this, &CCameraDlg::OnChooseTemplate);
}

CCameraDlg::~CCameraDlg()
{
    m_pPasswordEdit->clear();
}

// Loads a record for editing. The texts go to the member strings and reach the edits through the
// data exchange, while the turn list and the mirror box are set directly because DoDataExchange
// does not cover them.
void CCameraDlg::SetCamera(const CameraRecord& record)
{
    m_strName = ToQString(record.Name());
    m_strAddress = ToQString(record.Address());
    m_strOriginalAddress = m_strAddress;
    // Needs both address members set above: the original one finds the key, and the current one
    // stands in while the edit is still empty.
    ShowPinnedKey();
    m_strJpegPath = ToQString(record.JpegPath());
    m_strOriginalJpegPath = m_strJpegPath;
    const CameraTurnSetting turn = ReadCameraTurn(Extension(), m_strAddress, m_strJpegPath);
    // findData gives -1 for an angle that is not in the list; the list then falls back to its
    // first row, 0 degrees.
    m_pTurnList->setCurrentIndex(std::max(0, m_pTurnList->findData(turn.degrees)));
    m_pMirrorCheck->setChecked(turn.mirror);
    m_strUser = ToQString(record.User());
    m_strPassword = ToQString(record.Password());
}

// Built from the member strings, so it holds what the last exchange took from the edits, not text
// typed since. The turn and mirror are not part of it; WriteTurn stores them.
CameraRecord CCameraDlg::Camera() const
{
    return CameraRecord::Camera(m_strName.toStdU16String(), m_strAddress.toStdU16String(),
        m_strJpegPath.toStdU16String(), m_strUser.toStdU16String(), m_strPassword.toStdU16String());
}

void CCameraDlg::DoDataExchange(DataExchange& dx)
{
    ExchangeText(dx, *m_pAddressEdit, m_strAddress, kAddressMax);
    ExchangeText(dx, *m_pNameEdit, m_strName, kNameMax);
    ExchangeText(dx, *m_pPasswordEdit, m_strPassword, kPasswordMax);
    ExchangeText(dx, *m_pUserEdit, m_strUser, kUserMax);
    ExchangeText(dx, *m_pJpegPathEdit, m_strJpegPath, kJpegPathMax);
}

// Each failed check returns before anything is stored, so the dialog stays open with the settings
// as they were. The exchange has to run first, since the checks read the member strings.
void CCameraDlg::OnOK()
{
    if (!UpdateData(true))
        return;
    if (m_strName.isEmpty()) {
        ShowMessageById(this, str::NoCameraName, MB_OK);
        return;
    }
    // Uniqueness is checked only for a new camera; when editing, the record's own name in the
    // table would count as taken.
    if (!m_bEdit
        && RefuseIfTaken(
            *this, Collect(m_cameras, &CameraRecord::Name), m_strName, str::NameNotUnique, *m_pNameEdit))
        return;
    if (m_strAddress.isEmpty()) {
        ShowMessageById(this, str::NoCameraAddress, MB_OK);
        return;
    }
    if (!m_bEdit
        && RefuseIfTaken(*this, Collect(m_cameras, &CameraRecord::Address), m_strAddress,
            str::AddressNotUnique, *m_pAddressEdit))
        return;
    // A key trusted for the old address proves nothing about the new one.
    if (m_bEdit && m_strAddress != m_strOriginalAddress) {
        // An old address that yields no pinned host has no key to forget.
        if (const std::optional<QString> host = PinnedHostOfAddress(m_strOriginalAddress))
            ForgetPinnedKey(*host);
    }
    WriteTurn();
    CDialogFrame::OnOK();
}

// Stores the turn under the address and picture path, first dropping the entry of the old pair
// when an edit has changed either. Expects the member strings to be fresh from the exchange in
// OnOK.
void CCameraDlg::WriteTurn()
{
    const CameraTurnSetting turn{m_pTurnList->currentData().toInt(), m_pMirrorCheck->isChecked()};
    // The turn goes with the picture's address; the old one's key stays while another record
    // still shows that picture.
    const bool moved = m_strAddress != m_strOriginalAddress || m_strJpegPath != m_strOriginalJpegPath;
    if (m_bEdit && moved) {
        // The table still holds the edited record with its old values, so it counts itself. A
        // count of 1 means nobody else shows that picture and the old entry goes; with 2, another
        // record still needs it.
        int sharing = 0;
        for (std::int32_t i = 0; i < m_cameras.Count(); ++i) {
            const CameraRecord& record = m_cameras.At(i);
            sharing += record.IsCamera() && ToQString(record.Address()) == m_strOriginalAddress
                    && ToQString(record.JpegPath()) == m_strOriginalJpegPath
                ? 1
                : 0;
        }
        if (sharing <= 1)
            ForgetCameraTurn(Extension(), m_strOriginalAddress, m_strOriginalJpegPath);
    }
    WriteCameraTurn(Extension(), m_strAddress, m_strJpegPath, turn);
}

// Refreshes the key row from two addresses. The fingerprint and the forget button follow the
// original address, whose key is stored; whether the row is visible follows the typed one. Typing
// therefore hides or shows the row without changing the fingerprint in it.
void CCameraDlg::ShowPinnedKey()
{
    const std::optional<QString> host = PinnedHostOfAddress(m_strOriginalAddress);
    const QString fingerprint = host ? KeyFingerprint(PinnedKey(*host)) : QString();
    // The cast holds because the constructor places a FingerprintLabel here.
    static_cast<FingerprintLabel*>(m_pPinnedKey)->SetWhole(fingerprint, LoadString(str::PinnedKeyNone));
    m_pForgetButton->setEnabled(!fingerprint.isEmpty());
    // The typed address, before the exchange has taken it.
    const QString typed = m_pAddressEdit->text().isEmpty() ? m_strAddress : m_pAddressEdit->text();
    // An address that yields a pinned host counts as https. While the edit is empty m_strAddress
    // decides, as when SetCamera calls this before the exchange has filled the edits.
    const bool https = PinnedHostOfAddress(typed).has_value();
    for (QWidget* part : {static_cast<QWidget*>(m_pPinnedKeyLabel), static_cast<QWidget*>(m_pPinnedKey),
             static_cast<QWidget*>(m_pForgetButton)})
        part->setVisible(https);
}

// Takes effect at once, without waiting for OK, and so is not undone by cancelling the dialog. It
// acts on the original address, the one whose fingerprint the row shows.
void CCameraDlg::OnForgetPinnedKey()
{
    if (const std::optional<QString> host = PinnedHostOfAddress(m_strOriginalAddress))
        ForgetPinnedKey(*host);
    ShowPinnedKey();
}

void CCameraDlg::OnChooseTemplate()
{
    CTemplateDlg picker(this, m_folder);
    // "Ок" without a chosen row leaves the typed path alone: it is the user's input.
    if (RunModal(picker) == IDOK && picker.HasChoice())
        m_pJpegPathEdit->SetFullText(picker.ChosenPath());
}

} // namespace tovi
