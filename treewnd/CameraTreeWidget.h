#pragma once

#include <QIcon>
#include <QList>
#include <QTreeWidget>

namespace tovi {

/// The tree view control 1000 of the tree window. Each item carries its image index (0 camera,
/// 1 group) as data and shows the matching icon; group items are bold.
class CameraTreeWidget final : public QTreeWidget {
    Q_OBJECT
public:
    static constexpr int ImageRole = Qt::UserRole + 1;

    explicit CameraTreeWidget(QWidget* parent = nullptr);

    /// Row of the item among its siblings; constant time while items are walked in order
    /// (the model remembers the last row it found), unlike QTreeWidgetItem::indexOfChild.
    int Row(const QTreeWidgetItem* item) const;

    static int Image(const QTreeWidgetItem* item);
    /// Sets image and selected image together (the view shows one icon for both).
    void SetImage(QTreeWidgetItem* item, int image) const;
    static bool IsBold(const QTreeWidgetItem* item);
    static void SetBold(QTreeWidgetItem* item, bool bold);

    /// The pictures of the image indexes (0 camera, 1 group); items set later show them.
    void SetImageList(QList<QIcon> images) { m_images = std::move(images); }

    /// A new item with the text and image, not bold, not expanded.
    QTreeWidgetItem* NewItem(const QString& text, int image) const;

    /// One line drawn below the items (empty: none), e.g. how to add the first camera.
    void SetHint(const QString& text);
    const QString& Hint() const { return m_strHint; }

signals:
    /// A double tap anywhere in the control, after the control's own handling (expanding); also
    /// Enter on the current item, which a keyboard user takes for the same gesture.
    void DoubleTapped();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QList<QIcon> m_images;
    QString m_strHint;
};

} // namespace tovi
