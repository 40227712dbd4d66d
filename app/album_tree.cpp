/*
 * A QTreeWidget that reports drags, drops, right-clicks and confirmed label edits through
 * std::function members set by its owner, and paints a placeholder text while no album is visible.
 * Drags fall into three kinds: nodes from this tree, the image drag format from elsewhere, and
 * local file URLs from outside. File drags go to AcceptFiles and FilesDropped, the others to
 * AcceptDrop and Dropped. An unset AcceptDrop accepts any drop it is asked about, while an unset
 * AcceptFiles refuses files.
 */
#include "album_tree.h"

#include <QDropEvent>
#include <QMimeData>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QUrl>

namespace {

// Tells the tree when the in-place editor hands its text to a node.
class TLabelDelegate : public QStyledItemDelegate {
public:
    TLabelDelegate(QObject* parent, std::function<void(const QModelIndex&)> committed)
        : QStyledItemDelegate(parent), FCommitted(std::move(committed)) {}
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        QStyledItemDelegate::setModelData(editor, model, index);
        // Runs only when the editor commits, and after the base class has written the text, so the
        // callback sees the new label.
        FCommitted(index);
    }

private:
    std::function<void(const QModelIndex&)> FCommitted;
};

} // namespace

TAlbumTree::TAlbumTree(QWidget* parent) : QTreeWidget(parent) {
    // The lambda looks at LabelEdited at each commit, so the callback may be set after
    // construction. The delegate has the tree as parent and is deleted with it.
    setItemDelegate(new TLabelDelegate(this, [this](const QModelIndex& index) {
        if (LabelEdited) LabelEdited(itemFromIndex(index));
    }));
    setHeaderHidden(true);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    // Only the edit key opens the in-place editor; clicks never do.
    setEditTriggers(QAbstractItemView::EditKeyPressed);
    setUniformRowHeights(true);  // every row is one line: long albums lay out without measuring each row
}

bool TAlbumTree::FromTree(const QDropEvent* event) const {
    return event->source() == this;
}

bool TAlbumTree::Accepts(const QDropEvent* event) {
    const bool fromTree = FromTree(event);
    // A drag from elsewhere must carry the image format; then AcceptDrop judges the node under the
    // cursor, which may be null over empty space.
    if (!fromTree && !event->mimeData()->hasFormat(kImageDragFormat)) return false;
    return !AcceptDrop || AcceptDrop(fromTree, itemAt(event->position().toPoint()));
}

QStringList DraggedFiles(const QMimeData* data) {
    QStringList files;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) files << url.toLocalFile();
    return files;
}

bool TAlbumTree::TakesFiles(const QDropEvent* event, bool entering) {
    const QStringList files = DraggedFiles(event->mimeData());
    // A drag with no local files is refused before AcceptFiles is asked.
    return !files.isEmpty() && AcceptFiles && AcceptFiles(files, itemAt(event->position().toPoint()), entering);
}

void TAlbumTree::dragEnterEvent(QDragEnterEvent* event) {
    // On entering, tree and image drags are let in without judging the target (dragMoveEvent does
    // that), while file drags are asked with entering true.
    if (FromTree(event) || event->mimeData()->hasFormat(kImageDragFormat) || TakesFiles(event, true))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TAlbumTree::dragMoveEvent(QDragMoveEvent* event) {
    // A drag from outside that carries URLs is treated as a file drag, even when it also carries
    // the image format.
    if (event->mimeData()->hasUrls() && !FromTree(event)) {
        TakesFiles(event, false) ? event->acceptProposedAction() : event->ignore();
        return;
    }
    if (Accepts(event))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TAlbumTree::dropEvent(QDropEvent* event) {
    if (event->mimeData()->hasUrls() && !FromTree(event)) {
        // Accepted before the callback is called, so FilesDropped may receive an empty list when
        // none of the URLs were local files.
        event->acceptProposedAction();
        if (FilesDropped) FilesDropped(DraggedFiles(event->mimeData()), itemAt(event->position().toPoint()));
        return;
    }
    if (!FromTree(event) && !event->mimeData()->hasFormat(kImageDragFormat)) {
        event->ignore();
        return;
    }
    // The window moves nodes itself, so the tree's own move is never run.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // Accepts is asked again because only now is the target under the cursor final; a refused drop
    // is still accepted, but nothing is reported.
    if (Dropped && Accepts(event))
        Dropped(FromTree(event), itemAt(event->position().toPoint()), mapToGlobal(event->position().toPoint()));
}

void TAlbumTree::mouseReleaseEvent(QMouseEvent* event) {
    QTreeWidget::mouseReleaseEvent(event);
    // The base class runs first, so the selection has changed before RightClicked runs. An empty
    // tree reports nothing, and a click on empty space gives a null target.
    if (event->button() == Qt::RightButton && RightClicked && topLevelItemCount() > 0)
        RightClicked(itemAt(event->position().toPoint()), event->globalPosition().toPoint());
}

void TAlbumTree::SetPlaceholderText(const QString& text) {
    if (text == FPlaceholderText) return;
    FPlaceholderText = text;
    viewport()->update();
}

bool TAlbumTree::AnyNodeVisible() const {
    // Only albums are checked: hidden photos under a visible album still leave the tree counted as
    // visible.
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (!topLevelItem(i)->isHidden()) return true;
    return false;
}

void TAlbumTree::paintEvent(QPaintEvent* event) {
    QTreeWidget::paintEvent(event);
    // Drawn over the tree's own painting, inside an 8-pixel margin.
    if (FPlaceholderText.isEmpty() || AnyNodeVisible()) return;
    QPainter painter(viewport());
    painter.setPen(palette().placeholderText().color());
    painter.drawText(viewport()->rect().adjusted(8, 8, -8, -8), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                     FPlaceholderText);
}
