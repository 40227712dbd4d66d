// Album tree nodes own their records: an album node its TAlbum (with an empty photo list
// while shown), a photo node its own copy of the photo.
#pragma once

#include "album_records.h"
#include "display_text.h"

#include <QTreeWidgetItem>

#include <memory>

enum TNodeType { ntAlbum = QTreeWidgetItem::UserType + 1, ntPhoto };

class TAlbumNode : public QTreeWidgetItem {
public:
    explicit TAlbumNode(std::unique_ptr<TAlbum> album);
    TAlbum& Album() const { return *FAlbum; }

    // Whether the album was open when a search began, to open it again when the search ends.
    bool FExpandedBeforeFind = false;
    bool FHiddenByFind = false;  // kept here: asking the tree costs a look-up per node

private:
    std::unique_ptr<TAlbum> FAlbum;
};

// A photo node keeps no label or picture of its own: its label is made from the caption
// when asked for, and its picture is the one all photos share unless one was set. With a
// hundred thousand photos that saves a text and a picture per node at start.
class TPhotoNode : public QTreeWidgetItem {
public:
    explicit TPhotoNode(std::unique_ptr<TPhoto> photo);
    TPhoto& Photo() const { return *FPhoto; }

    QVariant data(int column, int role) const override;
    // The picture of every photo node.
    static void SetSharedPicture(const QIcon& picture);

    // Caption and notes as the search compares them, made at the first search.
    const std::string& SearchText() const;
    // To be called when the photo's caption or notes change.
    void ForgetSearchText() { FSearchText.reset(); }
    bool FHiddenByFind = false;

private:
    std::unique_ptr<TPhoto> FPhoto;
    mutable std::unique_ptr<std::string> FSearchText;
};

TAlbumNode* AsAlbumNode(QTreeWidgetItem* item);
TPhotoNode* AsPhotoNode(QTreeWidgetItem* item);
