// "Import Folder...": every picture under a folder into the selected album, or into a new
// album named after the folder when none is selected.
#include "mainform.h"

#include "album_nodes.h"
#include "folder_import.h"
#include "prefs.h"

#include <filesystem>

namespace fs = std::filesystem;

// The stored file names of every photo in the tree.
std::vector<std::string> TMainForm::PhotoFilesInTree() const {
    std::vector<std::string> files;
    for (int i = 0; i < FAlbumTree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* album = FAlbumTree->topLevelItem(i);
        for (int j = 0; j < album->childCount(); ++j)
            if (TPhotoNode* photo = AsPhotoNode(album->child(j))) files.push_back(photo->Photo().FileName);
    }
    return files;
}

// The album that receives the pictures: the selected one (or the selected photo's), else a
// new album with the folder's name.
TAlbumNode* TMainForm::ImportTargetAlbum(const std::string& folder) {
    if (QTreeWidgetItem* selected = SelectedNode())
        return AsAlbumNode(selected) ? AsAlbumNode(selected) : AsAlbumNode(selected->parent());
    auto album = std::make_unique<TAlbum>();
    album->AlbumFile = NewAlbumName(FAlbumDir, AlbumFilesInTree());
    album->Title = fs::path(folder).filename().string();
    if (album->Title.empty()) album->Title = "Imported Pictures";
    album->Position = FAlbumTree->topLevelItemCount();
    FAlbumsModified = true;
    return AddAlbumNode(std::move(album));
}

void TMainForm::ImportFolderClick() {
    QString chosen = FPrompts->ChooseImportFolder(this);
    if (chosen.isEmpty()) return;
    const std::string folder = fs::path(chosen.toStdString()).lexically_normal().string();
    const std::string trimmed = folder.size() > 1 && folder.back() == '/' ? folder.substr(0, folder.size() - 1) : folder;
    TAlbumNode* album = ImportTargetAlbum(trimmed);
    UpdateActions();  // a new album is there from the start

    TContentIndex index(FAlbumDir);
    TFolderImport import({FImageDir, FThumbDir, TPrefs().Quality}, index, PhotoFilesInTree());
    const TImportSummary summary = FPrompts->RunImport(
        this, QString::fromStdString(trimmed), [&](TImportControl& control) { return import.Run(trimmed, control); },
        [&](std::unique_ptr<TPhoto> photo) {
            auto* node = new TPhotoNode(std::move(photo));
            node->setIcon(0, FTreeImages[tiPhoto]);
            album->addChild(node);
            FAlbumsModified = true;
        });
    index.Save();
    album->setExpanded(true);
    SelectNode(album);
    FAlbumTreeClick();
    UpdateActions();
    FPrompts->ShowInformation(this, "Import Folder",
                              "Pictures from " + QString::fromStdString(trimmed) + " into the album \"" +
                                  ToDisplay(album->Album().Title) + "\":\n\n" +
                                  QString::fromStdString(ImportSummaryText(summary)));
}
