#include "treewnd/CameraTreeWidget.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "res/Numbers.h"

namespace tovi {

CameraTreeWidget::CameraTreeWidget(QWidget* parent)
    : QTreeWidget(parent)
{
    setObjectName(QString::number(kCtlTree));
    setColumnCount(1);
    setHeaderHidden(true);
    setRootIsDecorated(true); // buttons and lines at the root
    setItemsExpandable(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setIconSize(QSize(16, 16));
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
    setFocusPolicy(Qt::StrongFocus);
    setUniformRowHeights(true);    // keeps large trees fast to lay out
    setExpandsOnDoubleClick(true); // the double tap keeps the control's own handling
}

int CameraTreeWidget::Row(const QTreeWidgetItem* item) const
{
    return indexFromItem(item).row();
}

int CameraTreeWidget::Image(const QTreeWidgetItem* item)
{
    return item->data(0, ImageRole).toInt();
}

void CameraTreeWidget::SetImage(QTreeWidgetItem* item, int image) const
{
    item->setData(0, ImageRole, image);
    // An index the image list does not hold shows no picture, as on the handheld.
    item->setIcon(0, m_images.value(image));
}

bool CameraTreeWidget::IsBold(const QTreeWidgetItem* item)
{
    return item->font(0).bold();
}

void CameraTreeWidget::SetBold(QTreeWidgetItem* item, bool bold)
{
    QFont font = item->font(0);
    font.setBold(bold);
    item->setFont(0, font);
}

void CameraTreeWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTreeWidget::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        emit DoubleTapped();
}

void CameraTreeWidget::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    QTreeWidgetItem* item = currentItem();
    if (!enter || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || !item) {
        QTreeWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    // What the double tap does first: a branch opens or closes.
    if (item->childCount() > 0)
        item->setExpanded(!item->isExpanded());
    emit DoubleTapped();
}

QTreeWidgetItem* CameraTreeWidget::NewItem(const QString& text, int image) const
{
    auto* item = new QTreeWidgetItem(QStringList{text});
    SetImage(item, image);
    return item;
}

void CameraTreeWidget::SetHint(const QString& text)
{
    if (text == m_strHint)
        return;
    m_strHint = text;
    viewport()->update();
}

void CameraTreeWidget::paintEvent(QPaintEvent* event)
{
    QTreeWidget::paintEvent(event);
    if (m_strHint.isEmpty())
        return;
    // Below the last item shown (a group may stand there already), in the placeholder's colour.
    int top = 0;
    if (QTreeWidgetItem* last = topLevelItemCount() > 0 ? topLevelItem(topLevelItemCount() - 1) : nullptr) {
        while (last->isExpanded() && last->childCount() > 0)
            last = last->child(last->childCount() - 1);
        top = visualItemRect(last).bottom() + 1;
    }
    const int margin = fontMetrics().height() / 2;
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::PlaceholderText));
    painter.drawText(viewport()->rect().adjusted(margin, top + margin, -margin, -margin),
        Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, m_strHint);
}

} // namespace tovi
