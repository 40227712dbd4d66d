/*
 * Tree nodes that own an album or a photo record. A photo node makes its label from the caption on
 * every data() call and falls back to one picture shared by all photo nodes. It keeps its folded
 * search text until ForgetSearchText is called. AsAlbumNode and AsPhotoNode check type() before
 * the static_cast and give null for a null item.
 */
#include "album_nodes.h"

#include "search_words.h"

TAlbumNode::TAlbumNode(std::unique_ptr<TAlbum> album)
    : QTreeWidgetItem(ntAlbum), FAlbum(std::move(album)) {
    setText(0, ToDisplay(FAlbum->Title));
    setFlags(flags() | Qt::ItemIsEditable);  // albums are renamed in place, photos are not
}

namespace {

// A function-local static: SetSharedPicture replaces it, and every photo node without a picture of
// its own shows the new one at its next repaint.
QIcon& SharedPhotoPicture() {
    static QIcon picture;
    return picture;
}

} // namespace

TPhotoNode::TPhotoNode(std::unique_ptr<TPhoto> photo) : QTreeWidgetItem(ntPhoto), FPhoto(std::move(photo)) {}

QVariant TPhotoNode::data(int column, int role) const {
    // Display and edit roles both come from the caption, so no label text is ever stored in the
    // item.
    if (column == 0 && (role == Qt::DisplayRole || role == Qt::EditRole)) return ToDisplay(FPhoto->Caption);
    QVariant stored = QTreeWidgetItem::data(column, role);
    // A picture set on the node itself wins; only a missing decoration falls back to the shared
    // one.
    if (column == 0 && role == Qt::DecorationRole && !stored.isValid()) return SharedPhotoPicture();
    return stored;
}

void TPhotoNode::SetSharedPicture(const QIcon& picture) {
    SharedPhotoPicture() = picture;
}

const std::string& TPhotoNode::SearchText() const {
    if (!FSearchText) {
        // The lines keep their breaks, so that no word runs on into the next line.
        std::string text = FPhoto->Caption;
        (text += '\n') += FPhoto->NotesText();
        // Held in a mutable member so a const call can fill it. It stays until ForgetSearchText,
        // so a changed caption is missed until then.
        FSearchText = std::make_unique<std::string>(FoldForSearch(text));
    }
    return *FSearchText;
}

TAlbumNode* AsAlbumNode(QTreeWidgetItem* item) {
    return item && item->type() == ntAlbum ? static_cast<TAlbumNode*>(item) : nullptr;
}

TPhotoNode* AsPhotoNode(QTreeWidgetItem* item) {
    return item && item->type() == ntPhoto ? static_cast<TPhotoNode*>(item) : nullptr;
}

