/*
 * Shows the entries of the template file in a two-column list and hands back the JPEG path of one
 * row. That row is given by m_nSelectionMark, not by the list's selection, which may span several
 * rows. The event filter and the currentItemChanged handler keep the mark up to date together,
 * FillList resets it, and OnOK turns it into the chosen path. Model cells open for editing, but
 * the stored model text is put back afterwards.
 */
#include "dialogs/CTemplateDlg.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QStyledItemDelegate>
#include <QTreeWidget>

#include "dialogs/CSoftKeyBar.h"
#include "platform/system/Utf16Text.h"
#include "platform/ui/MessageBox.h"
#include "store/StoreFiles.h"

namespace tovi {

namespace {

constexpr int kModelRole = Qt::UserRole;

// Only the model column opens for editing in place.
class ModelColumnDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(
        QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // FillList makes whole rows editable, since item flags cover all columns; returning no
        // editor here is what keeps the path column closed.
        return index.column() == 0 ? QStyledItemDelegate::createEditor(parent, option, index) : nullptr;
    }
};

// Taking the focus is no choice: the view would make its first row current, and a current row
// is drawn framed, so it would look chosen while "Ок" takes no path from it.
class TemplateList final : public QTreeWidget {
public:
    using QTreeWidget::QTreeWidget;

protected:
    void focusInEvent(QFocusEvent* event) override
    {
        // Must be read before the base call, which may itself set a current row. A row that was
        // current earlier is kept when the focus returns.
        const bool hadCurrent = currentIndex().isValid();
        QTreeWidget::focusInEvent(event);
        if (!hadCurrent)
            selectionModel()->clearCurrentIndex();
    }
};

} // namespace

int TemplateColumnWidth(int listRight)
{
    // Integer division drops the odd pixel: a right edge of 240 or 241 gives 120 - 3 = 117 for
    // each column.
    return listRight / 2 - 3;
}

CTemplateDlg::CTemplateDlg(QWidget* parent, std::filesystem::path folder)
    : CDialogFrame(parent, kDlgTemplate, QSize(138, 114), kMenuBarOkCancel)
    , m_folder(std::move(folder))
    , m_pList(Place(new TemplateList, kCtlTemplateList, QRect(3, 31, 131, 62), Stretch::Width))
{
    setObjectName(QStringLiteral("CTemplateDlg"));
    m_pList->setRootIsDecorated(false);
    m_pList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_pList->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    // The view does not take ownership of its delegate, so the list is made its parent to have it
    // deleted along with the list.
    m_pList->setItemDelegate(new ModelColumnDelegate(m_pList));
    m_pList->header()->setStretchLastSection(false);
    // Mouse presses arrive at the viewport and key events at the list itself, so the filter has to
    // be installed on both.
    m_pList->viewport()->installEventFilter(this);
    m_pList->installEventFilter(this);
    AddTitle(QCoreApplication::translate("CTemplateDlg", "Шаблоны"));
    AddLabel(QCoreApplication::translate("CTemplateDlg", "Выберите модель камеры"), QRect(3, 21, 131, 8),
        Qt::AlignLeft | Qt::AlignVCenter, Stretch::Width)
        ->setObjectName(QString::number(kCtlTemplateHint));
    QLabel* hint = AddLabel(
        QCoreApplication::translate("CTemplateDlg", "Обратитесь к разработчику для добавления новых камер"),
        QRect(3, 94, 131, 17), Qt::AlignLeft | Qt::AlignTop, Stretch::Width);
    hint->setWordWrap(true);

    // An edit in place ends with the file's text back in the row.
    connect(m_pList, &QTreeWidget::itemChanged, this, [](QTreeWidgetItem* item, int column) {
        const QString model = item->data(0, kModelRole).toString();
        // setText emits itemChanged again; the comparison ends that second round, because the text
        // then equals the stored model.
        if (column == 0 && item->text(0) != model)
            item->setText(0, model);
    });
    connect(m_pList, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
        // The filter sees a key press before the list does, so the flag is already set when the
        // key moves the current row. Without a key held, a change of current row leaves the mark
        // alone.
        if (m_bKeyMovesMark && current)
            m_nSelectionMark = m_pList->indexOfTopLevelItem(current);
    });
}

CTemplateDlg::~CTemplateDlg() = default;

bool CTemplateDlg::OnInitDialog()
{
    CDialogFrame::OnInitDialog();
    const QRect list = m_pList->geometry();
    // x + width is one more than QRect::right() would give, so a list at x = 6 and 262 wide counts
    // as 268, and each column gets 131.
    const int width = TemplateColumnWidth(list.x() + list.width());
    m_pList->setHeaderLabels({QCoreApplication::translate("CTemplateDlg", "Модель камеры"),
        QCoreApplication::translate("CTemplateDlg", "Вызов JPEG")});
    m_pList->header()->resizeSection(0, width);
    m_pList->header()->resizeSection(1, width);
    m_pList->headerItem()->setTextAlignment(0, Qt::AlignLeft | Qt::AlignVCenter);
    m_pList->headerItem()->setTextAlignment(1, Qt::AlignLeft | Qt::AlignVCenter);
    FillList();
    return true;
}

void CTemplateDlg::FillList()
{
    m_pList->clear();
    for (const TemplateEntry& entry : ReadTemplateFile(m_folder)) {
        auto* item = new QTreeWidgetItem(m_pList);
        const QString model = ToQString(entry.model);
        item->setData(0, kModelRole, model);
        item->setText(0, model);
        item->setText(1, ToQString(entry.jpegPath));
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
    m_pList->clearSelection();
    // The mark is a row index and would point at an unrelated row once the list is refilled.
    m_nSelectionMark = -1;
}

void CTemplateDlg::OnOK()
{
    // "Ок" closes the dialog even without a valid mark; HasChoice() then tells that case from a
    // chosen row whose path is empty.
    m_bChosen = m_nSelectionMark >= 0 && m_nSelectionMark < m_pList->topLevelItemCount();
    if (m_bChosen)
        m_strChosenPath = m_pList->topLevelItem(m_nSelectionMark)->text(1);
    EndDialog(IDOK);
}

bool CTemplateDlg::eventFilter(QObject* watched, QEvent* event)
{
    // The selection mark moves where a selection begins: a tap or a key without Shift. A Shift
    // extension keeps it, and the list's own choice of a current row on focus does not set it.
    if (watched == m_pList->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (!(mouse->modifiers() & Qt::ShiftModifier)) {
            // A tap below the last row finds no item and keeps the old mark. After a tap on row 2
            // and a Shift tap on row 5, the mark is still 2, so "Ок" returns the path of row 2.
            if (QTreeWidgetItem* item = m_pList->itemAt(mouse->position().toPoint()))
                m_nSelectionMark = m_pList->indexOfTopLevelItem(item);
        }
    } else if (watched == m_pList && event->type() == QEvent::KeyPress) {
        m_bKeyMovesMark = !(static_cast<QKeyEvent*>(event)->modifiers() & Qt::ShiftModifier);
    } else if (watched == m_pList && event->type() == QEvent::KeyRelease) {
        m_bKeyMovesMark = false;
    }
    // The filter only observes: the event goes on to the base class, and the mark is updated
    // before the list handles it.
    return CDialogFrame::eventFilter(watched, event);
}

} // namespace tovi
