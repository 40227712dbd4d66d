// Start-up, album loading and saving, and the exit questions of the main window.
#include "ui_fixture.h"

#include "album_nodes.h"
#include "image_view.h"

#include <QAction>
#include <QApplication>
#include <QSplitter>
#include <QStatusTipEvent>
#include <QToolBar>
#include <QTreeWidget>

#include <fstream>
#include <sstream>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

// Reads a whole file in binary, so album files can be compared byte for byte before and after a
// save.
std::string ReadFile(const std::string& path) {
    std::ostringstream bytes;
    bytes << std::ifstream(path, std::ios::binary).rdbuf();
    return bytes.str();
}

// Replaces a file's bytes. It is used to cut an album file short and to plant leftover temporary
// files.
void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Flattens the two-level tree into one list: albums by label, photos by label indented two spaces.
// One comparison then checks order and nesting, for example {"First", "  Snow", "Second"}.
std::vector<std::string> TreeLabels(const TMainForm& window) {
    std::vector<std::string> labels;
    for (int i = 0; i < window.FAlbumTree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* album = window.FAlbumTree->topLevelItem(i);
        labels.push_back(album->text(0).toStdString());
        for (int j = 0; j < album->childCount(); ++j)
            labels.push_back("  " + album->child(j)->text(0).toStdString());
    }
    return labels;
}

} // namespace

// With settings cleared, the base folder falls back to the default and its thumbnail and image
// folders are created. With no albums, Save Albums and Create CD stay disabled while New Album is
// enabled.
TEST_F(MainFormTest, FirstStartCreatesTheFoldersBelowTheDefaultBaseFolder) {
    OpenSettings()->clear();
    TMainForm& window = Open();
    const TStorageFolders folders = StorageFolders(DefaultBaseFolder());
    EXPECT_EQ(TPrefs().BaseDir, DefaultBaseFolder());
    EXPECT_TRUE(fs::is_directory(folders.ThumbDir));
    EXPECT_TRUE(fs::is_directory(folders.ImageDir));
    EXPECT_EQ(window.FAlbumDir, folders.AlbumDir);
    EXPECT_EQ(window.windowTitle(), "Fotolark");
    EXPECT_EQ(window.FAlbumTree->topLevelItemCount(), 0);
    EXPECT_FALSE(window.A_SaveAlbums->isEnabled());
    EXPECT_FALSE(window.A_CreateCD->isEnabled());
    EXPECT_TRUE(window.A_NewAlbum->isEnabled());
}

// The window is built directly instead of through Open, so FormActivate has not run yet. Only the
// three actions listed are enabled until then. After activation, Save Albums is enabled because an
// album exists, while Discard and Save Image still need an image.
TEST_F(MainFormTest, ActionsStaySuspendedUntilTheWindowFirstBecomesActive) {
    WriteAlbum("a.alb", "A", 0);
    auto prompts = std::make_unique<TScriptedPrompts>();
    TMainForm window(std::move(prompts));
    for (QAction* always : {window.A_NewAlbum, window.A_NewImage, window.A_Scan})
        EXPECT_TRUE(always->isEnabled()) << always->objectName().toStdString() << " is always enabled";
    EXPECT_FALSE(window.A_SaveAlbums->isEnabled());
    window.FormActivate();
    EXPECT_TRUE(window.A_NewAlbum->isEnabled());
    EXPECT_TRUE(window.A_SaveAlbums->isEnabled());
    EXPECT_TRUE(window.A_Scan->isEnabled());
    EXPECT_FALSE(window.A_Discard->isEnabled()) << "no image shown";
    EXPECT_FALSE(window.A_SaveImage->isEnabled());
}

// The files are written out of name order and out of writing order. The tree follows each album's
// position: 0, 1, 2.
TEST_F(MainFormTest, AlbumsLoadAsATwoLevelTreeInPositionOrder) {
    WriteAlbum("b.alb", "Second", 1, {"Beach", "Dunes"});
    WriteAlbum("a.alb", "First", 0, {"Snow"});
    WriteAlbum("c.alb", "Empty", 2);
    TMainForm& window = Open();
    EXPECT_EQ(TreeLabels(window),
              (std::vector<std::string>{"First", "  Snow", "Second", "  Beach", "  Dunes", "Empty"}));
    TAlbumNode* second = AsAlbumNode(window.FAlbumTree->topLevelItem(1));
    ASSERT_NE(second, nullptr);
    // While an album is shown, its photos live as tree nodes and its own project list is empty.
    EXPECT_EQ(second->Album().Project.PhotoCount(), 0) << "photos live in the tree while shown";
    EXPECT_EQ(AsPhotoNode(second->child(1))->Photo().FileName, "Dunes.jpg");
}

TEST_F(MainFormTest, SavingWritesTheTreeBackWithPositionsFromTheTreeOrder) {
    WriteAlbum("a.alb", "First", 0, {"Snow"});
    WriteAlbum("b.alb", "Second", 1, {"Beach"});
    TMainForm& window = Open();
    // The user dragged the second album above the first and moved a photo across.
    QTreeWidgetItem* second = window.FAlbumTree->takeTopLevelItem(1);
    window.FAlbumTree->insertTopLevelItem(0, second);
    // Index 1 now holds "First". Its only photo moves under "Second" as that album's second child.
    window.FAlbumTree->topLevelItem(0)->addChild(window.FAlbumTree->topLevelItem(1)->takeChild(0));
    window.FAlbumsModified = true;

    window.SaveAlbums();
    EXPECT_FALSE(window.FAlbumsModified);
    EXPECT_TRUE(Prompts->Errors.isEmpty());
    // Positions come from tree order on saving. "Second" therefore reads back first with both
    // photos, and "First" reads back with none.
    const TAlbumList albums = FindAlbums(Folders.AlbumDir);
    ASSERT_EQ(albums.size(), 2u);
    EXPECT_EQ(albums[0]->Title, "Second");
    EXPECT_EQ(albums[0]->Project.PhotoCount(), 2);
    EXPECT_EQ(albums[0]->Project.Title, "Untitled") << "loading resets the photo list";
    EXPECT_EQ(albums[1]->Title, "First");
    EXPECT_EQ(albums[1]->Project.PhotoCount(), 0);
    // Saving leaves the album in memory with an empty photo list, as after loading.
    EXPECT_EQ(AsAlbumNode(window.FAlbumTree->topLevelItem(0))->Album().Project.PhotoCount(), 0);
}

// Removing the album folder makes every write fail. The error names the album, and FAlbumsModified
// stays true so the change is not lost.
TEST_F(MainFormTest, AFailedSaveIsReportedAndKeepsTheAlbumsModified) {
    WriteAlbum("a.alb", "Holidays", 0);
    TMainForm& window = Open();
    fs::remove_all(Folders.AlbumDir);  // the album folder is gone (a disk taken away)
    window.FAlbumsModified = true;
    window.SaveAlbums();
    EXPECT_TRUE(window.FAlbumsModified);
    ASSERT_EQ(Prompts->Errors.size(), 1);
    EXPECT_TRUE(Prompts->Errors[0].contains("Holidays")) << Prompts->Errors[0].toStdString();

    // The exit question's Yes cannot save either, so the window stays open.
    Prompts->Answers = {mrYes};
    // The exit question's Yes tries to save again; that save fails too, so close returns false.
    EXPECT_FALSE(window.close());
}

// Save Albums after another album changed: the album that was read damaged keeps its bytes
// until the user changes it, and its original is kept beside it before its first rewrite.
TEST_F(MainFormTest, ADamagedAlbumIsOnlyRewrittenWhenChangedAndIsKeptFirst) {
    WriteAlbum("a.alb", "Holidays", 0, {"Snow", "Beach"});
    WriteAlbum("b.alb", "Garden", 1);
    std::string damaged = ReadFile(Folders.AlbumDir + "a.alb");
    // Dropping the last three bytes leaves a file that reads with only part of its photos.
    damaged.resize(damaged.size() - 3);  // cut in its last photo
    WriteFile(Folders.AlbumDir + "a.alb", damaged);
    TMainForm& window = Open();
    // Only "Garden" changes, so a.alb must keep its damaged bytes and gain no .damaged copy.
    AsAlbumNode(window.FAlbumTree->topLevelItem(1))->Album().Title = "Yard";
    window.FAlbumsModified = true;
    window.SaveAlbums();
    EXPECT_EQ(ReadFile(Folders.AlbumDir + "a.alb"), damaged);
    EXPECT_FALSE(fs::exists(Folders.AlbumDir + "a.alb.damaged"));

    // Once "Holidays" itself changes, its old bytes go to a.alb.damaged and a.alb is rewritten
    // readable. The rewritten album holds the one photo that was read whole.
    AsAlbumNode(window.FAlbumTree->topLevelItem(0))->Album().Title = "Summer";
    window.SaveAlbums();
    EXPECT_TRUE(Prompts->Errors.isEmpty());
    EXPECT_EQ(ReadFile(Folders.AlbumDir + "a.alb.damaged"), damaged);
    const auto album = TAlbum::CreateFromFile(Folders.AlbumDir + "a.alb");
    EXPECT_EQ(album->Title, "Summer");
    EXPECT_EQ(album->Project.PhotoCount(), 1);
    EXPECT_FALSE(album->ReadDamaged());
}

// Albums A (read damaged), B and C dragged in the tree to B, C, A: after Save Albums the next
// start shows them in that order, the damaged album's original kept beside it.
TEST_F(MainFormTest, ADamagedAlbumMovedInTheTreeKeepsItsNewPlace) {
    WriteAlbum("a.alb", "A", 0, {"Snow", "Beach"});
    WriteAlbum("b.alb", "B", 1);
    WriteAlbum("c.alb", "C", 2);
    std::string damaged = ReadFile(Folders.AlbumDir + "a.alb");
    damaged.resize(damaged.size() - 3);
    WriteFile(Folders.AlbumDir + "a.alb", damaged);
    TMainForm& window = Open();
    // B dropped on A (B, A, C), then C dropped on A.
    for (const auto& [dragged, onto] : {std::pair{1, 0}, std::pair{2, 1}}) {
        window.SelectNode(window.FAlbumTree->topLevelItem(dragged));
        window.FAlbumTreeDragDrop(true, window.FAlbumTree->topLevelItem(onto), QPoint(10, 10));
    }
    // A shows only Snow, the photo read before the cut.
    ASSERT_EQ(TreeLabels(window), (std::vector<std::string>{"B", "C", "A", "  Snow"}));
    window.SaveAlbums();
    EXPECT_TRUE(Prompts->Errors.isEmpty());
    EXPECT_EQ(ReadFile(Folders.AlbumDir + "a.alb.damaged"), damaged);

    // The new window reads positions from the files. Each album's stored position must equal its
    // index, including the damaged A that had to be rewritten.
    Window.reset();
    TMainForm& again = Open();
    EXPECT_EQ(TreeLabels(again), (std::vector<std::string>{"B", "C", "A", "  Snow"}));
    for (int index = 0; index < 3; ++index)
        EXPECT_EQ(AsAlbumNode(again.FAlbumTree->topLevelItem(index))->Album().Position, index);
}

// Temporary files that a crashed save left in the storage folders go at the next start;
// those of a running process stay.
TEST_F(MainFormTest, StartRemovesTemporaryFilesOfEndedProcesses) {
    // Forks a child that exits at once and reaps it, so its pid names a process that has ended.
    // The test's own pid stands for a running one.
    const pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    const std::string ended = ".fotolark-" + std::to_string(child) + "-00000000000000aa.tmp";
    const std::string running = ".fotolark-" + std::to_string(getpid()) + "-00000000000000bb.tmp";
    // The same pair of files goes into each of the three storage folders, so that the start-up
    // cleaning is checked in each.
    for (const std::string& folder : {Folders.AlbumDir, Folders.ImageDir, Folders.ThumbDir}) {
        WriteFile(folder + ended, "half a file");
        WriteFile(folder + running, "being written");
    }
    Open();
    for (const std::string& folder : {Folders.AlbumDir, Folders.ImageDir, Folders.ThumbDir}) {
        EXPECT_FALSE(fs::exists(folder + ended)) << folder;
        EXPECT_TRUE(fs::exists(folder + running)) << folder;
    }
}

// One exit scenario: the state set before close, the scripted answers in order, the questions
// expected in order, whether close succeeds, and whether the album file is written again.
struct ExitCase {
    const char* name;
    bool image;          // an image is shown
    TImageSource source;
    bool modified;       // the image was changed
    bool albumsModified;
    std::deque<int> answers;
    QStringList asked;
    bool closes;
    bool albumsWritten;
};

// Lets gtest print a failing case by its name instead of its raw bytes.
void PrintTo(const ExitCase& c, std::ostream* os) {
    *os << c.name;
}

class ExitQuestions : public MainFormTest, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(ExitQuestions, FollowTheAnswers) {
    const ExitCase& c = GetParam();
    WriteAlbum("a.alb", "Album", 0);
    TMainForm& window = Open();
    // The album file is removed after loading, so its presence after close shows whether the
    // albums were saved.
    fs::remove(Folders.AlbumDir + "a.alb");
    if (c.image) ShowImage(window, 4, 4);
    window.FImageSource = c.source;
    window.FModified = c.modified;
    window.FAlbumsModified = c.albumsModified;
    Prompts->Answers = c.answers;

    EXPECT_EQ(window.close(), c.closes);
    EXPECT_EQ(Prompts->Asked, c.asked);
    EXPECT_EQ(fs::exists(Folders.AlbumDir + "a.alb"), c.albumsWritten);
}

const QString kImage = "Image Modified";
const QString kAlbums = "Albums Modified";

// For example, "discard_image_and_save" has a changed file image and changed albums. Two Yes
// answers meet the image question first and the albums question second; the window closes and
// a.alb is written. "unchanged_file_image" asks nothing, because a file image that was not changed
// needs no question.
INSTANTIATE_TEST_SUITE_P(MainForm, ExitQuestions, ::testing::Values(
    ExitCase{"nothing_to_ask", false, isNew, false, false, {}, {}, true, false},
    ExitCase{"unchanged_file_image", true, isFile, false, false, {}, {}, true, false},
    ExitCase{"scanned_image_asks", true, isNew, false, false, {mrNo}, {kImage}, false, false},
    ExitCase{"changed_image_cancel", true, isAlbumPhoto, true, false, {mrCancel}, {kImage}, false, false},
    ExitCase{"discard_image_albums_unchanged", true, isNew, false, false, {mrYes}, {kImage}, true, false},
    ExitCase{"discard_image_and_save", true, isFile, true, true, {mrYes, mrYes}, {kImage, kAlbums}, true, true},
    ExitCase{"albums_dropped", false, isNew, false, true, {mrNo}, {kAlbums}, true, false},
    ExitCase{"albums_cancel", false, isNew, false, true, {mrCancel}, {kAlbums}, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainFormTest, ExitWritesPanelZoomAndToolBarsAndTheyComeBack) {
    {
        TMainForm& window = Open();
        ShowImage(window, 8, 8);
        window.A_FitHeight->trigger();
        window.PositionTools->trigger();  // hides the sizing tool bar
        EXPECT_TRUE(window.PositionBar->isHidden());
        // ShowImage leaves a new image, so closing asks about it. Yes discards it and lets the
        // window close.
        Prompts->Answers = {mrYes};  // discard the new image
        EXPECT_TRUE(window.close());
        Window.reset();
    }
    const TPrefs prefs;
    EXPECT_EQ(prefs.ImgState, zmFitHeight);
    EXPECT_FALSE(prefs.SizeTools.Visible);
    EXPECT_TRUE(prefs.FileTools.Visible);
    EXPECT_GE(prefs.AlbumWidth, 185);
    EXPECT_TRUE(OpenSettings()->contains("Window/MainWindow/Width"));

    // A second window must restore the hidden tool bar, the unchecked toggle and the fit-height
    // zoom.
    TMainForm& again = Open();
    EXPECT_TRUE(again.PositionBar->isHidden());
    EXPECT_FALSE(again.PositionTools->isChecked());
    EXPECT_TRUE(again.A_FitHeight->isChecked());
    EXPECT_EQ(again.FZoomMode, zmFitHeight);
}

// The status-tip event carries an action's long text to status panel 3, while the tool tip keeps
// the short name.
TEST_F(MainFormTest, StatusBarShowsTheLongPartOfTheCurrentHint) {
    TMainForm& window = Open();
    QStatusTipEvent tip(window.A_NewAlbum->statusTip());
    QApplication::sendEvent(&window, &tip);
    EXPECT_EQ(window.StatusText(3), "Create a new album");
    EXPECT_EQ(window.A_NewAlbum->toolTip(), "New Album");
    EXPECT_EQ(window.FAlbumTree->toolTip(), "Albums and photos");
}

// Renaming through the label editor marks the albums modified. Create CD saves them without
// asking, so the only question is its own dialog and the file already holds the new title.
TEST_F(MainFormTest, CreateCDSavesChangedAlbumsFirst) {
    WriteAlbum("a.alb", "Album", 0);
    TMainForm& window = Open();
    EditLabel(window, window.FAlbumTree->topLevelItem(0), "Renamed");
    window.A_CreateCD->trigger();
    EXPECT_EQ(Prompts->Asked, QStringList{"Create a CD"});
    EXPECT_FALSE(window.FAlbumsModified);
    EXPECT_EQ(TAlbum::CreateFromFile(Folders.AlbumDir + "a.alb")->Title, "Renamed");
}
