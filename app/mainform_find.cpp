// Finding photos: the search field filters the album tree to the albums and photos whose
// words hold every typed word; emptying it brings the tree back as it was.
#include "mainform.h"

#include "album_nodes.h"
#include "album_text.h"
#include "dates_taken_reader.h"
#include "find_field.h"
#include "search_words.h"

#include <QLabel>

namespace {

QString MatchCountText(int matches) {
    if (matches == 0) return QStringLiteral("No photos match");
    return matches == 1 ? QStringLiteral("1 photo matches")
                        : QStringLiteral("%1 photos match").arg(matches);
}

// Hides or shows a node for the search; a node already so costs nothing.
template <typename TNode> void SetHidden(TNode* node, bool hidden) {
    if (node->FHiddenByFind == hidden) return;
    node->FHiddenByFind = hidden;
    node->setHidden(hidden);
}

} // namespace

void TMainForm::FocusFind() {
    edFind->setFocus(Qt::ShortcutFocusReason);
    edFind->selectAll();
}

void TMainForm::FindTextChanged(const QString& text) {
    const TSearchWords words(text);
    if (words.Empty()) {
        EndFind();
        return;
    }
    if (!FFinding) BeginFind();
    if (words.HasDateWord()) ReadDatesTaken();
    const int matches = FilterTree(words);
    // With nothing found the tree itself says so; the count shows only what was found.
    lblFindCount->setText(MatchCountText(matches));
    lblFindCount->setVisible(matches > 0);
    FAlbumTree->SetPlaceholderText(matches == 0 ? lblFindCount->text() : QString());
}

// Remembers which albums are open and which node is selected, for the end of the search.
void TMainForm::BeginFind() {
    FFinding = true;
    FSelectedBeforeFind = SelectedNode();
    for (int i = 0; i < FAlbumTree->topLevelItemCount(); ++i)
        if (TAlbumNode* album = AlbumNodeAt(i)) album->FExpandedBeforeFind = album->isExpanded();
}

// Shows the albums and photos that hold every word, opening the albums with photos to show,
// and returns the number of photos shown. A photo's album title counts as its words too.
int TMainForm::FilterTree(const TSearchWords& words) {
    int matches = 0;
    const bool datesCount = words.HasDateWord() && !FDatesTaken.empty();
    for (int i = 0; i < FAlbumTree->topLevelItemCount(); ++i) {
        TAlbumNode* album = AlbumNodeAt(i);
        if (!album) continue;
        const TSearchWords::TFound inTitle = words.Find(FoldForSearch(album->Album().Title));
        int shown = 0;
        for (int child = 0; child < album->childCount(); ++child) {
            TPhotoNode* photo = AsPhotoNode(album->child(child));
            if (!photo) continue;
            const std::string_view dateTaken =
                datesCount ? DateTakenOf(photo->Photo()) : std::string_view();
            const bool match = words.Find(photo->SearchText(), dateTaken, inTitle) == words.All();
            SetHidden(photo, !match);
            shown += match;
        }
        SetHidden(album, shown == 0 && inTitle != words.All());
        if (shown > 0 && !album->isExpanded()) album->setExpanded(true);
        matches += shown;
    }
    return matches;
}

// Shows every node again, opens the albums that were open before the search and keeps the
// selection: the node selected before, or the one the user picked among the results.
void TMainForm::EndFind() {
    if (!FFinding) return;
    FFinding = false;
    lblFindCount->clear();
    lblFindCount->hide();
    FAlbumTree->SetPlaceholderText(QString());
    QTreeWidgetItem* selected = SelectedNode();
    for (int i = 0; i < FAlbumTree->topLevelItemCount(); ++i) {
        TAlbumNode* album = AlbumNodeAt(i);
        if (!album) continue;
        SetHidden(album, false);
        for (int child = 0; child < album->childCount(); ++child)
            if (TPhotoNode* photo = AsPhotoNode(album->child(child))) SetHidden(photo, false);
        const bool expand = album->FExpandedBeforeFind || (selected != FSelectedBeforeFind &&
                                                           selected && selected->parent() == album);
        if (album->isExpanded() != expand) album->setExpanded(expand);
    }
    FSelectedBeforeFind = nullptr;
    if (selected) FAlbumTree->scrollToItem(selected);
}

// The date the photo was taken where it is known ("2019-07-14 10:30:00"), or empty.
std::string_view TMainForm::DateTakenOf(const TPhoto& photo) const {
    const auto known = FDatesTaken.find(photo.FileName);
    return known == FDatesTaken.end() ? std::string_view() : std::string_view(known->second);
}

// A node taken out of the tree and put back shows all its photos again: those the search hides
// are hidden again.
void TMainForm::KeepFoundHidden(QTreeWidgetItem* node) {
    if (!FFinding) return;
    for (int child = 0; child < node->childCount(); ++child)
        if (TPhotoNode* photo = AsPhotoNode(node->child(child)); photo && photo->FHiddenByFind)
            photo->setHidden(true);
}

// Starts reading the dates taken of the photos whose date is not known yet; the search is run
// again as they come in.
void TMainForm::ReadDatesTaken() {
    if (FDatesReader->Busy()) return;
    std::vector<std::pair<std::string, std::string>> files;
    for (int i = 0; i < FAlbumTree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* album = FAlbumTree->topLevelItem(i);
        for (int child = 0; child < album->childCount(); ++child) {
            TPhotoNode* photo = AsPhotoNode(album->child(child));
            if (!photo || FDatesTaken.contains(photo->Photo().FileName)) continue;
            const std::string path = PhotoFilePath(FImageDir, photo->Photo().FileName);
            if (path.empty()) continue; // a damaged name names no file
            files.emplace_back(photo->Photo().FileName, path);
        }
    }
    if (files.empty()) return;
    FDatesReader->Start(std::move(files), [this](TDatesTakenReader::TDates dates) {
        for (auto& [name, date] : dates)
            FDatesTaken[std::move(name)] = std::move(date);
        if (FFinding) FindTextChanged(edFind->text());
    });
}
