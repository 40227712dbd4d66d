// The CD window and the record of discs: each disc or image it writes joins the record, and
// "Photos not on any disc yet" fills the layout with what no disc holds.
#include "cd_form.h"

#include "cd_form_lists.h"
#include "cd_form_widgets.h"
#include "photos_on_disc.h"

#include <QMenu>
#include <QToolButton>

#include <algorithm>
#include <map>

// Builds the arrow button whose menu offers "Photos not on any disc yet"; the menu is parented to
// the button, and the window keeps the button in sbAddChoice.
QToolButton* TCDForm::MakeAddChoice() {
    auto* button = new QToolButton;
    button->setObjectName("sbAddChoice");
    button->setArrowType(Qt::DownArrow);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    SetCDHint(button, "Other ways to fill the layout");
    button->setAccessibleName("Other ways to fill the layout");  // it shows an arrow, no text
    auto* menu = new QMenu(button);
    QAction* notOnDisc = menu->addAction("Photos not on any disc yet");
    notOnDisc->setObjectName("A_NotOnDisc");
    notOnDisc->setStatusTip("Put the photos that no disc or image written holds yet into layout");
    connect(notOnDisc, &QAction::triggered, this, &TCDForm::SelectPhotosNotOnDisc);
    button->setMenu(menu);
    sbAddChoice = button;
    return button;
}

// Copies the whole album's titles, file and position into a new album holding fresh copies of just
// these photos; FAlbumParts owns it, so the pointer returned is valid until FAlbumParts is
// cleared.
TAlbum* TCDForm::MakeAlbumPart(const TAlbum& whole, const std::vector<const TPhoto*>& photos) {
    auto part = std::make_unique<TAlbum>();
    part->Title = whole.Title;
    part->ReservedText = whole.ReservedText;
    part->ReservedValue = whole.ReservedValue;
    part->AlbumFile = whole.AlbumFile;
    part->Position = whole.Position;
    part->Project.Title = whole.Project.Title;
    for (const TPhoto* photo : photos)
        part->AddPhoto(new TPhoto(*photo));
    FAlbumParts.push_back(std::move(part));
    return FAlbumParts.back().get();
}

void TCDForm::SelectPhotosNotOnDisc() {
    if (FJobRunning || FSpan) return;
    TDiscRecord record;
    std::string error;
    // An unreadable record leaves the layout as it was.
    if (!ReadDiscRecord(DiscRecordPath(FFolders.AlbumDir), record, error)) {
        SetMessage(QString::fromStdString("Error: " + error));
        return;
    }
    std::vector<const TAlbum*> albums;
    for (const auto& album : FAlbums)
        albums.push_back(album.get());
    std::vector<TPhotoNotOnDisc> photos;
    // The images changed since their disc are read, beside the window's thread; meanwhile the
    // window takes no other command.
    FJobRunning = true;
    SetBusy(true);
    SetMessage("Looking for photos not on any disc yet...");
    WaitAside([&] {
        photos = PhotosNotOnDisc(albums, FFolders.ImageDir, record);
        return true;
    });
    FJobRunning = false;
    SetBusy(false);
    // The layout is emptied before the parts are dropped: MoveAllAlbums maps each part back to its
    // whole album through FWholeOfPart, which must still hold them.
    MoveAllAlbums(LBLayout, LBAlbums);
    FWholeOfPart.clear();
    FAlbumParts.clear();
    // The photos found are grouped by the album they belong to.
    std::map<const TAlbum*, std::vector<const TPhoto*>> chosen;
    for (const TPhotoNotOnDisc& photo : photos)
        chosen[photo.Album].push_back(photo.Photo);
    for (const auto& album : FAlbums) {
        const auto some = chosen.find(album.get());
        if (some == chosen.end()) continue;
        TAlbum* layout = album.get();
        // An album of 30 photos with 12 not on a disc goes in as a part of those 12; with all 30
        // missing, the whole album goes in.
        if (static_cast<int>(some->second.size()) < album->Project.PhotoCount()) {
            layout = MakeAlbumPart(*album, some->second);
            FWholeOfPart.emplace_back(layout, album.get());
        }
        // The whole album leaves the list of available albums, so it never shows in both lists.
        const std::vector<TAlbum*> available = LBAlbums->Albums();
        const auto row = std::find(available.begin(), available.end(), album.get());
        if (row != available.end()) LBAlbums->RemoveAt(static_cast<int>(row - available.begin()));
        LBLayout->AppendAlbum(layout);
    }
    UpdateSpace();
    SetMessage(photos.empty() ? "Every photo is on a disc already." : "");
}

// Returns the record's error text, empty when the disc joined the record; the photo names are
// gathered before the wait begins.
std::string TCDForm::RecordWrittenJob() {
    const TDiscContent& content = FJobContent;
    const std::vector<std::string> names = PhotoNamesOnDisc(FBurner, content);
    std::string error;
    SetMessage("Adding the disc to the record of discs...");
    WaitAside([&] {
        return RecordWrittenDisc(content.AlbumDir, content.ImageDir, FBurner.IdVolume, FJobMedium,
                                 names, error);
    });
    return error;
}
