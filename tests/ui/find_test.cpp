// Finding photos from the search field: the tree shows what every typed word finds, the count
// says how many photos, and emptying the field brings the tree back as it was.
#include "ui_fixture.h"

#include "album_nodes.h"
#include "find_field.h"
#include "hang_guard.h"
#include "sample_photo.h"
#include "test_pictures.h"

#include <QLabel>
#include <QTest>

#include <fstream>

namespace {

// What the tree shows: album labels, and indented the labels of the photos of open albums.
std::vector<std::string> ShownLabels(const TMainForm& window) {
    std::vector<std::string> labels;
    for (int i = 0; i < window.FAlbumTree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* album = window.FAlbumTree->topLevelItem(i);
        // A hidden album is skipped with all its photos, and the photos of a closed album are not
        // listed even when not hidden, so the list matches what can be seen.
        if (album->isHidden()) continue;
        labels.push_back(album->text(0).toStdString());
        if (!album->isExpanded()) continue;
        for (int j = 0; j < album->childCount(); ++j)
            if (!album->child(j)->isHidden())
                labels.push_back("  " + album->child(j)->text(0).toStdString());
    }
    return labels;
}

} // namespace

// Fixture with two albums: Summer 2019 first with three captions, one of them Café in UTF-8, and
// Home second with Garden and Cafe terrace.
class FindTest : public MainFormTest {
protected:
    TMainForm& OpenWithAlbums() {
        WriteAlbum("a.alb", "Summer 2019", 0, {"Beach at noon", "Caf\xC3\xA9 Central", "Harbour"});
        WriteAlbum("b.alb", "Home", 1, {"Garden", "Cafe terrace"});
        TMainForm& window = Open();
        // The notes are set on Garden after the window has opened, so the search has to take notes
        // from the photos in the tree and not from the album file.
        Photo(window, 1, 0).SetNotes({"First roses", "Planted by grandmother"});
        return window;
    }
    // Reaches the photo behind a tree item by album and photo index; (1, 0) is Garden.
    static TPhoto& Photo(TMainForm& window, int album, int photo) {
        return AsPhotoNode(window.FAlbumTree->topLevelItem(album)->child(photo))->Photo();
    }
    // The field is focused and cleared, and then the text is typed key by key, so the field reacts
    // to each character as it would for a user.
    static void Type(TMainForm& window, const QString& text) {
        window.edFind->setFocus();
        window.edFind->clear();
        QTest::keyClicks(window.edFind, text);
    }
    // Escape goes to the find field itself; the tests expect it to end the search.
    static void PressEscape(TMainForm& window) { QTest::keyClick(window.edFind, Qt::Key_Escape); }
};

TEST_F(FindTest, ShowsWhatEveryWordFinds) {
    TMainForm& window = OpenWithAlbums();
    struct TCase {
        const char* Typed;
        std::vector<std::string> Shown;
        const char* Count;
    };
    // Every typed word must be found for a photo to match, so "beach garden" finds nothing. Case
    // and accents are ignored: "cafe" and "CAFÉ" both find Café Central and Cafe terrace. An
    // album's title counts for each of its photos, so "home" finds both Home photos and "summer
    // harbour" finds Harbour.
    const TCase cases[] = {
        {"noon beach", {"Summer 2019", "  Beach at noon"}, "1 photo matches"},
        {"cafe",
         {"Summer 2019", "  Caf\xC3\xA9 Central", "Home", "  Cafe terrace"},
         "2 photos match"},
        {"CAF\xC3\x89",
         {"Summer 2019", "  Caf\xC3\xA9 Central", "Home", "  Cafe terrace"},
         "2 photos match"},
        {"grandmother", {"Home", "  Garden"}, "1 photo matches"}, // in the notes only
        {"summer harbour",
         {"Summer 2019", "  Harbour"},
         "1 photo matches"}, // album title and caption
        {"home", {"Home", "  Garden", "  Cafe terrace"}, "2 photos match"}, // the album's title
        {"beach garden", {}, "No photos match"},
    };
    for (const TCase& test : cases) {
        Type(window, QString::fromUtf8(test.Typed));
        EXPECT_EQ(ShownLabels(window), test.Shown) << test.Typed;
        EXPECT_EQ(window.lblFindCount->text().toStdString(), test.Count) << test.Typed;
        // The count text appears as the tree's placeholder only when nothing is shown, as with "No
        // photos match"; otherwise the placeholder is empty.
        EXPECT_EQ(window.FAlbumTree->PlaceholderText().toStdString(),
                  test.Shown.empty() ? test.Count : "");
    }
}

TEST_F(FindTest, EscapeBringsBackTheTreeWithItsSelection) {
    TMainForm& window = OpenWithAlbums();
    // Home is opened by hand and its second photo selected, so the state to restore has an open
    // album and a selection.
    QTreeWidgetItem* home = window.FAlbumTree->topLevelItem(1);
    home->setExpanded(true);
    QTreeWidgetItem* harbour = window.FAlbumTree->topLevelItem(0)->child(2);
    window.SelectNode(home->child(1));
    const std::vector<std::string> before = ShownLabels(window);

    Type(window, "beach");
    EXPECT_EQ(ShownLabels(window), (std::vector<std::string>{"Summer 2019", "  Beach at noon"}));
    // Harbour stays hidden, because it does not match, even though its album is shown.
    EXPECT_TRUE(harbour->isHidden());
    PressEscape(window);

    EXPECT_EQ(window.edFind->text(), "");
    EXPECT_EQ(window.lblFindCount->text(), "");
    EXPECT_EQ(window.FAlbumTree->PlaceholderText(), "");
    EXPECT_EQ(ShownLabels(window), before);
    EXPECT_EQ(window.SelectedNode(), home->child(1));
    // Focus must return to the tree; the second condition lets the check pass when the window is
    // not active and so cannot hold focus.
    EXPECT_TRUE(window.FAlbumTree->hasFocus() || !window.isActiveWindow());
}

TEST_F(FindTest, APhotoPickedAmongTheResultsStaysSelectedAndShown) {
    TMainForm& window = OpenWithAlbums();
    Type(window, "garden");
    QTreeWidgetItem* garden = window.FAlbumTree->topLevelItem(1)->child(0);
    window.SelectNode(garden);
    // Clicking the selected result shows that photo, and status panel 2 names its file. After
    // Escape its album stays open, while Summer 2019, closed before the search, is closed again.
    window.FAlbumTreeClick();
    PressEscape(window);
    EXPECT_EQ(window.SelectedNode(), garden);
    EXPECT_TRUE(window.FAlbumTree->topLevelItem(1)->isExpanded());
    EXPECT_FALSE(window.FAlbumTree->topLevelItem(0)->isExpanded()); // closed before, closed again
    EXPECT_EQ(window.StatusText(2), "Garden.jpg");
}

TEST_F(FindTest, ChangedCaptionsAndNewAlbumsAreFound) {
    TMainForm& window = OpenWithAlbums();
    // Typing first makes the search read the captions, so the rename below checks that the search
    // follows caption changes.
    Type(window, "harbour"); // the captions are read for the search now
    ShowImage(window, 4, 4); // the Photo Properties preview
    Prompts->Captions = {"Lighthouse"};
    window.SelectNode(window.FAlbumTree->topLevelItem(0)->child(2));
    // With "Lighthouse" as the prompt's answer, editing the third Summer photo renames Harbour; a
    // new album is then added through its action.
    window.TreeEditClick();
    window.A_NewAlbum->trigger();
    Type(window, "lighthouse");
    EXPECT_EQ(ShownLabels(window), (std::vector<std::string>{"Summer 2019", "  Lighthouse"}));
    Type(window, "new album");
    // An album with no photos is shown, as its label alone, when its title matches.
    EXPECT_EQ(ShownLabels(window), (std::vector<std::string>{"New Album"}));
}

TEST_F(FindTest, CtrlFFocusesTheFieldAndDatesTakenAreFound) {
    TMainForm& window = OpenWithAlbums();
    window.show();
    window.activateWindow();
    // The window must be active for Ctrl+F to reach it; HangGuardMs bounds the wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, HangGuardMs));
    window.FAlbumTree->setFocus();
    QTest::keyClick(window.FAlbumTree, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), window.edFind);

    // FDatesTaken maps a photo's file name to its date text; setting it here lets "2019-07" find
    // Harbour with no image file on disk.
    window.FDatesTaken["Harbour.jpg"] = "2019-07-14 10:30:00";
    Type(window, "2019-07");
    EXPECT_EQ(ShownLabels(window), (std::vector<std::string>{"Summer 2019", "  Harbour"}));
}

TEST_F(FindTest, ReloadingTheAlbumsEndsTheSearch) {
    TMainForm& window = OpenWithAlbums();
    Type(window, "zzz");
    EXPECT_EQ(ShownLabels(window), std::vector<std::string>{});
    window.LoadAlbums();
    EXPECT_EQ(window.edFind->text(), "");
    // After the reload the field is empty and both albums are back, closed, as before any search.
    EXPECT_EQ(ShownLabels(window), (std::vector<std::string>{"Summer 2019", "Home"}));
}

TEST_F(FindTest, AnAlbumMovedDuringASearchKeepsItsOtherPhotosHidden) {
    TMainForm& window = OpenWithAlbums();
    Type(window, "cafe");
    window.SelectNode(window.FAlbumTree->topLevelItem(1));
    // Home is dropped ahead of Summer 2019 while "cafe" is typed; the moved album still shows only
    // Cafe terrace, and after Escape both albums return closed in their new order.
    window.FAlbumTreeDragDrop(true, window.FAlbumTree->topLevelItem(0), QPoint());
    EXPECT_EQ(ShownLabels(window),
              (std::vector<std::string>{"Home", "  Cafe terrace", "Summer 2019",
                                        "  Caf\xC3\xA9 Central"}));
    PressEscape(window);
    EXPECT_EQ(ShownLabels(window), (std::vector<std::string>{"Home", "Summer 2019"}));
}

// The dates are read from the photos' files beside the window, and the search follows them.
TEST_F(FindTest, DatesTakenAreReadFromThePhotosAndFound) {
    // A JPEG that records when it was taken is written as Harbour.jpg in the image folder, where
    // the date reading looks for it.
    const std::vector<std::uint8_t> taken =
        SamplePhoto(NoisePicture(32, 24, 3), 90, 1); // taken 2024-05-17
    std::ofstream(Folders.ImageDir + "Harbour.jpg", std::ios::binary)
        .write(reinterpret_cast<const char*>(taken.data()),
               static_cast<std::streamsize>(taken.size()));
    TMainForm& window = OpenWithAlbums();
    Type(window, "2024-05");
    // The dates arrive some time after typing, so the count is polled until it reports the match,
    // for at most HangGuardMs.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.lblFindCount->text() == "1 photo matches"; },
                                HangGuardMs));
    EXPECT_EQ(ShownLabels(window), (std::vector<std::string>{"Summer 2019", "  Harbour"}));
    // Garden has no image file; its entry is kept as empty text, so its date is not read again.
    EXPECT_EQ(window.FDatesTaken.at("Garden.jpg"), ""); // no file: read once, known to have no date
    Type(window, "2024-06");
    EXPECT_EQ(window.lblFindCount->text(), "No photos match");
}

// A reading stopped by reloading the albums hands nothing over afterwards, and the next one works.
TEST_F(FindTest, DatesTakenReadAgainAfterTheAlbumsAreReloaded) {
    const std::vector<std::uint8_t> taken =
        SamplePhoto(NoisePicture(32, 24, 3), 90, 1); // taken 2024-05-17
    std::ofstream(Folders.ImageDir + "Garden.jpg", std::ios::binary)
        .write(reinterpret_cast<const char*>(taken.data()),
               static_cast<std::streamsize>(taken.size()));
    TMainForm& window = OpenWithAlbums();
    Type(window, "2024");
    // The reload comes while the dates may still be read. Posted events are then delivered, and
    // the map must stay empty, so results from the stopped reading are dropped.
    window.LoadAlbums(); // stops the reading wherever it is
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(window.FDatesTaken.empty());
    // Typing again starts a new reading, which finds Garden's date.
    Type(window, "2024");
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.lblFindCount->text() == "1 photo matches"; },
                                HangGuardMs));
    EXPECT_EQ(ShownLabels(window), (std::vector<std::string>{"Home", "  Garden"}));
}
