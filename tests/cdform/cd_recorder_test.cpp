// The CD window with a recorder: the virtual recorder library plays the drive "E:".
#include "cd_job_fixture.h"

#include "recorder_steps.h"
#include "transport.h"

#include <unistd.h>

#include <QTimer>

#include <future>
#include <mutex>
#include <utility>

namespace {

namespace fs = std::filesystem;

// Its waiting loops go on at once instead of sleeping, and a pending request is given up at
// once, as when the time of each completion wait has passed.
class TQuickBurner : public TMCDBurner {
public:
    std::function<void(int)> OnPause;  // runs on the pausing thread, in place of the pause

protected:
    void Pause(int ms) override {
        if (OnPause) OnPause(ms);
    }
    void WaitForCompletion(int, int) override {}
};

// Notes the first paint of a window after the test has resized it.
class TRepaintWatch : public QObject {
public:
    explicit TRepaintWatch(QWidget* window) : FWindow(window) { window->installEventFilter(this); }
    // Called on the window's thread.
    void Resize() {
        FResized = true;
        FWindow->resize(FWindow->size() + QSize(40, 30));
    }
    std::future<void> Repainted() { return FRepainted.get_future(); }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && FResized && !std::exchange(FSeen, true)) FRepainted.set_value();
        return false;
    }

private:
    QWidget* FWindow;
    bool FResized = false;
    bool FSeen = false;
    std::promise<void> FRepainted;
};

class TCDRecorderTest : public TCDJobTest {
protected:
    std::string DiscImage = Scratch.Path() + "/disc.img";
    std::string LogPath = Scratch.Path() + "/vrec.log";
    TQuickBurner* Quick = nullptr;  // the burner of the drive started last

    void SetUp() override {
        TCDJobTest::SetUp();
        ASSERT_EQ(chdir(VIRTUAL_RECORDER_DIR), 0);
        setenv("VREC_LOG", LogPath.c_str(), 1);
        SetRecorder("E:");
    }
    void TearDown() override {
        while (FReleased < FHolds.size()) Release();  // a test that failed early lets the job end
        TCDJobTest::TearDown();
        Burner.reset();
        StopTransport();
        unsetenv("VREC_DRIVES");
        unsetenv("VREC_LOG");
    }
    // Powers up a drive E: holding `medium`, with more settings in VREC_DRIVES syntax.
    void StartDrive(const std::string& settings = "") {
        setenv("VREC_DRIVES", ("letter=E,medium=cdr,image=" + DiscImage + settings).c_str(), 1);
        fs::remove(LogPath);
        Burner.reset();  // the disc tree exists once: the old component goes first
        auto quick = std::make_unique<TQuickBurner>();
        Quick = quick.get();
        Burner = std::move(quick);
        ASSERT_TRUE(Burner->InitializeASPI(false));
    }
    // The recording thread stops at each of these wait reports in turn (after the window has
    // been told) until the test calls Release; the window's own handler gets every report.
    void HoldAtWaitReports(std::vector<int> seconds) {
        FHolds.resize(seconds.size());
        std::vector<std::shared_future<void>> held;
        for (std::promise<void>& hold : FHolds) held.push_back(hold.get_future().share());
        const TDriveWaitEvent window = Burner->OnDriveWait;
        Burner->OnDriveWait = [window, seconds, held, next = size_t(0)](TSCSIDevice* sender, int reported) mutable {
            window(sender, reported);
            if (next < seconds.size() && reported == seconds[next]) held[next++].wait_for(kHangGuard);
        };
    }
    void Release() { FHolds.at(FReleased++).set_value(); }
    // Every wait report the window is given, from any thread; read once the job has ended.
    void RecordWaitReports() {
        const TDriveWaitEvent window = Burner->OnDriveWait;
        Burner->OnDriveWait = [this, window](TSCSIDevice* sender, int reported) {
            window(sender, reported);
            std::lock_guard<std::mutex> lock(FReportsLock);
            FReports.push_back(reported);
        };
    }
    std::vector<int> WaitReports() {
        std::lock_guard<std::mutex> lock(FReportsLock);
        return FReports;
    }
    // Requests of the virtual drive's log with this command block start.
    int Requests(const std::string& cdbStart) const {
        std::ifstream log(LogPath);
        int count = 0;
        for (std::string line; std::getline(log, line);) count += line.find("CDB " + cdbStart) != std::string::npos;
        return count;
    }

private:
    std::vector<std::promise<void>> FHolds;
    size_t FReleased = 0;
    std::mutex FReportsLock;
    std::vector<int> FReports;
};

TEST_F(TCDRecorderTest, TheFirstDisplayAsksForABlankDisc) {
    const struct {
        bool Ok;
        const char* Settings;
        int32_t Capacity;
        const char* Message;
    } cases[] = {{true, "", 333000, ""}, {true, ",notready=5", 333000, ""}, {false, "", 333000, "Assuming 650 MB CD-R"},
                 {true, ",medium=dvdplusr", 2295104, ""}, {true, ",medium=dvdplusrdl", 4173824, ""},
                 {true, ",medium=bdr", 12219392, ""}, {true, ",medium=bdre", 11826176, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Settings);
        Form.reset();
        Prompts = {};
        Prompts.OkAnswers = {c.Ok};
        StartDrive(c.Settings);
        Open();
        ASSERT_EQ(Prompts.Asked, QStringList{"Insert Blank CD"});
        EXPECT_EQ(Prompts.Texts[0], "Please place a blank CD into drive E:\nso that Fotolark can determine\n"
                                    "the amount of available space.\n\nIf you click Cancel here, a 650MB CD-R is assumed");
        EXPECT_EQ(Form->Capacity, c.Capacity);
        EXPECT_EQ(Message(), c.Message);
        EXPECT_TRUE(Form->cxISOFile->isEnabled());
        EXPECT_FALSE(Form->cxISOFile->isChecked());
        EXPECT_EQ(Requests("1E 00 00 00 00"), c.Ok ? 1 : 0);  // the disc is unlocked again
    }
}

TEST_F(TCDRecorderTest, AChosenRecorderThatIsNotThereWorksAsNone) {
    SetRecorder("F:");
    Prompts.CDSize = 700;
    StartDrive();
    Open();
    EXPECT_EQ(Prompts.Asked, QStringList{"Set CD-R Size"});
    EXPECT_EQ(Form->Capacity, 358400);
    EXPECT_TRUE(Form->cxISOFile->isChecked());
    EXPECT_FALSE(Form->cxISOFile->isEnabled());
}

TEST_F(TCDRecorderTest, NoDiscAtTheStartOfAJob) {
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        Form.reset();
        Prompts = {};
        Prompts.OkAnswers = {false, ok};  // the first display assumes a disc of 650 MB
        StartDrive(",notready=12");
        Albums.AddAlbum("Holidays", 0, {"a.jpg"});
        Open();
        Form->btnCopyAllClick();
        Form->btnBurnClick();
        ASSERT_EQ(Prompts.Asked, (QStringList{"Insert Blank CD", "Insert Blank CD"}));
        EXPECT_EQ(Prompts.Texts[1], "Make sure a blank CD-R is in the CD-R/RW drive.\nClick Ok to write");
        if (ok) {
            WaitForJobEnd();
            EXPECT_EQ(Message(), "CD created and verified.");
        } else {
            EXPECT_FALSE(Form->JobRunning());
            EXPECT_EQ(Message(), "Waiting for CD to be ready...") << "Cancel leaves the message as it was";
        }
        ExpectJobEndedCleanly();
    }
}

TEST_F(TCDRecorderTest, NotEnoughSpaceThenASmallerLayout) {
    Albums.AddAlbum("Huge", 0, {"huge.jpg"});
    Albums.AddAlbum("Small", 1, {"small.jpg"});
    fs::resize_file(Albums.Folders.ImageDir + "huge.jpg", 700ll * 1024 * 1024);  // sparse: costs no space
    Prompts.OkAnswers = {true};
    StartDrive();
    Open();
    Drag(Form->LBAlbums, 0, Form->LBLayout);
    Form->cxTestBurn->setChecked(true);
    Form->btnBurnClick();
    EXPECT_EQ(Prompts.Asked.last(), "Layout Error");
    EXPECT_EQ(Prompts.Texts.last(), "Not enough free space on CD!");
    EXPECT_FALSE(Form->JobRunning());
    EXPECT_EQ(Message(), "");
    ExpectJobEndedCleanly();
    EXPECT_TRUE(Burner->TestWrite);
    EXPECT_TRUE(Burner->FinalizeDisc);
    EXPECT_EQ(Burner->WriteSpeed(), 0);

    Form->btnRemoveAllClick();
    Drag(Form->LBAlbums, 0, Form->LBLayout);
    ASSERT_EQ(LayoutTitles(), std::vector<std::string>{"Small"});
    Form->cxTestBurn->setChecked(false);
    const qsizetype asked = Prompts.Asked.size();
    Form->btnBurnClick();
    WaitForJobEnd();
    ExpectJobEndedCleanly();
    EXPECT_EQ(Prompts.Asked.size(), asked);
    EXPECT_EQ(Message(), "CD created and verified.");
    const std::string disc = Extract(DiscImage);
    EXPECT_TRUE(fs::exists(disc + "Images/small.jpg"));
    EXPECT_FALSE(fs::exists(disc + "Images/huge.jpg"));
    EXPECT_EQ(ReadBytes(disc + "Albums.dat"), Catalogue());
    EXPECT_EQ(Requests("1B 00 00 00 02"), 1);  // the end of the job ejects the disc
}

TEST_F(TCDRecorderTest, ATestWriteTheRecorderCannotMakeIsRefused) {
    Albums.AddAlbum("Holidays", 0, {"a.jpg"});
    Prompts.OkAnswers = {true};
    StartDrive(",testwrite=0");
    Open();
    Form->btnCopyAllClick();
    Form->cxTestBurn->setChecked(true);
    Form->btnBurnClick();
    EXPECT_EQ(Message(), kNoTestWriteText);
    EXPECT_EQ(Requests("2A"), 0);
    EXPECT_EQ(ReadBytes(DiscImage).find_first_not_of('\0'), std::string::npos) << "nothing recorded";
    ExpectJobEndedCleanly();

    Form->cxTestBurn->setChecked(false);
    Form->btnBurnClick();
    WaitForJobEnd();
    EXPECT_EQ(Message(), "CD created and verified.") << "a real recording is what the drive can do";
}

TEST_F(TCDRecorderTest, AFrozenDriveShowsInTheMessageLineUntilItAnswers) {
    // The first SYNCHRONIZE CACHE of the finalisation never completes; the second one does.
    Albums.AddAlbum("Holidays", 0, {"a.jpg"});
    Prompts.OkAnswers = {true};
    StartDrive(",hang=35");
    Open();
    Form->btnCopyAllClick();
    HoldAtWaitReports({100, 0});
    Form->btnBurnClick();
    ASSERT_TRUE(QTest::qWaitFor([this] { return Message() == "waiting for the drive, 100 s"; }, HangGuardMs));
    Release();
    ASSERT_TRUE(QTest::qWaitFor([this] { return Message() == "Finalizing Track..."; }, HangGuardMs))
        << "the message before the wait comes back";
    Release();
    WaitForJobEnd();
    EXPECT_EQ(Message(), "CD created and verified.");
    ExpectJobEndedCleanly();
}

TEST_F(TCDRecorderTest, AbortEndsTheWaitForAFrozenDrive) {
    Albums.AddAlbum("Holidays", 0, {"a.jpg"});
    Prompts.OkAnswers = {true};
    StartDrive(",hang=2A");
    Open();
    Form->btnCopyAllClick();
    HoldAtWaitReports({40});
    Form->btnBurnClick();
    ASSERT_TRUE(QTest::qWaitFor([this] { return Message() == "waiting for the drive, 40 s"; }, HangGuardMs));
    Form->btnAbortClick();
    EXPECT_EQ(Prompts.Asked, QStringList{"Insert Blank CD"}) << "no question while writing";
    Release();
    WaitForJobEnd();
    EXPECT_EQ(Message(), "Error: OPERATION ABORTED BY USER");
    EXPECT_EQ(Requests("2A"), 1) << "only the write that froze";
    ExpectJobEndedCleanly();
}

TEST_F(TCDRecorderTest, AbortWhileTheDiscIsFinalizedAsksFirst) {
    Albums.AddAlbum("Holidays", 0, {"a.jpg"});
    Prompts.OkAnswers = {true};
    StartDrive(",hang=35");
    Open();
    Form->btnCopyAllClick();
    HoldAtWaitReports({10});
    Form->btnBurnClick();
    ASSERT_TRUE(QTest::qWaitFor([this] { return Message() == "waiting for the drive, 10 s"; }, HangGuardMs));
    Prompts.OkAnswers = {false};
    Form->btnAbortClick();
    EXPECT_EQ(Prompts.Asked.last(), "Abort Write");
    EXPECT_EQ(Prompts.Texts.last(),
              "The disc is being finalized. If you abort now, it may be left unusable.\nAbort anyway?");
    EXPECT_FALSE(Form->btnAbort->isHidden()) << "Cancel: the job goes on";
    Prompts.OkAnswers = {true};
    Form->btnAbortClick();
    EXPECT_EQ(Prompts.Asked.count("Abort Write"), 2);
    Release();
    WaitForJobEnd();
    EXPECT_EQ(Message(), "Error: OPERATION ABORTED BY USER");
    EXPECT_EQ(Requests("5B"), 0) << "the session is not closed";
    ExpectJobEndedCleanly();
}

// The first pause of the wait for a disc runs beside the window: an event posted at its start
// (a resize) is handled, and the window repainted, before the pause ends.
TEST_F(TCDRecorderTest, TheWindowPaintsDuringTheWaitForADisc) {
    Albums.AddAlbum("Holidays", 0, {"a.jpg"});
    Prompts.OkAnswers = {true};
    StartDrive();
    Open();
    Form->btnCopyAllClick();
    TRepaintWatch watch(Form.get());
    std::future<void> repainted = watch.Repainted();
    int firstPause = 0;
    bool pausedOnWindowThread = true;
    bool repaintedInPause = false;
    Quick->OnPause = [&](int ms) {
        if (firstPause != 0) return;
        firstPause = ms;
        pausedOnWindowThread = QThread::currentThread() == Form->thread();
        QMetaObject::invokeMethod(Form.get(), [&watch] { watch.Resize(); }, Qt::QueuedConnection);
        repaintedInPause = repainted.wait_for(kHangGuard) == std::future_status::ready;
    };
    Form->btnBurnClick();
    EXPECT_EQ(firstPause, 5000) << "the ready wait's first pause";
    EXPECT_FALSE(pausedOnWindowThread);
    EXPECT_TRUE(repaintedInPause) << "the window stayed frozen";
    WaitForJobEnd();
    EXPECT_EQ(Message(), "CD created and verified.");
    ExpectJobEndedCleanly();
}

// "&Abort Write" works during the first pause of the wait for a disc and ends the wait.
TEST_F(TCDRecorderTest, AbortEndsTheFirstWaitForADisc) {
    Albums.AddAlbum("Holidays", 0, {"a.jpg"});
    Prompts.OkAnswers = {false};  // the first display assumes a disc of 650 MB
    StartDrive(",medium=none");
    Open();
    Form->btnCopyAllClick();
    bool abortShown = false;
    bool abortedInPause = false;
    bool paused = false;
    Quick->OnPause = [&](int) {
        if (std::exchange(paused, true)) return;
        std::promise<void> aborted;
        QMetaObject::invokeMethod(
            Form.get(),
            [&] {
                abortShown = Form->btnAbort->isVisible();
                Form->btnAbortClick();
                aborted.set_value();
            },
            Qt::QueuedConnection);
        abortedInPause = aborted.get_future().wait_for(kHangGuard) == std::future_status::ready;
    };
    Form->btnBurnClick();
    EXPECT_TRUE(abortShown);
    EXPECT_TRUE(abortedInPause);
    EXPECT_EQ(Prompts.Asked.count("Insert Blank CD"), 1) << "no question after the abort";
    EXPECT_EQ(Message(), "");
    EXPECT_FALSE(Burner->DriveWaitsCancelled()) << "the next job waits for the drive again";
    ExpectJobEndedCleanly();
}

// A drive that answers at once that it has no disc, or that it is becoming ready, is no frozen
// drive: the window keeps asking for the disc, with its own message, until Abort.
TEST_F(TCDRecorderTest, ADriveWithoutADiscKeepsTheWaitingMessage) {
    Albums.AddAlbum("Holidays", 0, {"a.jpg"});
    for (const char* drive : {",medium=none", ",notready=1000000"}) {
        SCOPED_TRACE(drive);
        Form.reset();
        Prompts = {};
        Prompts.OkAnswers = {false, true};  // the first display assumes a disc of 650 MB
        StartDrive(drive);
        Open();
        Form->btnCopyAllClick();
        RecordWaitReports();
        const std::string testUnitReady = "00 00 00 00 00 00";
        std::string atQuestion, afterTries;
        int triesBefore = 0;
        QTimer watch;  // runs inside the window's wait once the disc was asked for
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (Requests(testUnitReady) < triesBefore + 3) return;
            watch.stop();
            afterTries = Message().toStdString();
            Form->btnAbortClick();
        });
        Prompts.OnAsk = [&] {
            atQuestion = Message().toStdString();
            triesBefore = Requests(testUnitReady);
            watch.start(10);
        };
        Form->btnBurnClick();
        EXPECT_EQ(Prompts.Asked.last(), "Insert Blank CD");
        EXPECT_EQ(atQuestion, "Waiting for CD to be ready...");
        EXPECT_EQ(afterTries, "Waiting for CD to be ready...");
        EXPECT_TRUE(WaitReports().empty());
        EXPECT_EQ(Message(), "") << "Abort ends the wait";
        ExpectJobEndedCleanly();
        Prompts.OnAsk = nullptr;
    }
}

// A DVD-R that answers "long write in progress" while it writes its lead-out is finishing the
// disc, not frozen: "Finalizing Track..." stays while the job polls it.
TEST_F(TCDRecorderTest, ADriveFinishingTheDiscKeepsTheFinalizingMessage) {
    Albums.AddAlbum("Holidays", 0, {"a.jpg"});
    Prompts.OkAnswers = {true};
    StartDrive(",medium=dvdr,finalizebusy=40");
    Open();
    Form->btnCopyAllClick();
    RecordWaitReports();
    std::atomic<bool> finalizing{false};
    const TNotifyEvent window = Burner->OnFinalizingTrack;
    Burner->OnFinalizingTrack = [&finalizing, window](TMCDBurner* sender) {
        window(sender);
        finalizing = true;
    };
    std::promise<void> held, release;
    std::future<void> heldSeen = held.get_future();
    int polls = 0;  // recording thread
    Quick->OnPause = [&](int) {
        if (finalizing && ++polls == 30) {
            held.set_value();
            release.get_future().wait_for(kHangGuard);
        }
    };
    Form->btnBurnClick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return heldSeen.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
                                HangGuardMs));
    QCoreApplication::sendPostedEvents();  // what the recording thread posted before it stopped
    EXPECT_EQ(Message(), "Finalizing Track...");
    release.set_value();
    WaitForJobEnd();
    EXPECT_EQ(Message(), "CD created and verified.");
    EXPECT_TRUE(WaitReports().empty());
    ExpectJobEndedCleanly();
}

} // namespace

// A layout larger than the disc on a stack of small blank CD-Rs: one disc after another, each
// complete; Cancel when asked for the next blank disc ends the set there.
TEST_F(TCDRecorderTest, ALayoutLargerThanTheDiscIsWrittenDiscAfterDisc) {
    for (int a = 0; a < 5; ++a)
        Albums.AddAlbum("Album " + std::to_string(a), a, TAlbumFolder::NumberedPhotos("a" + std::to_string(a) + "p", 10));
    Albums.AddAlbum("Big", 5, TAlbumFolder::NumberedPhotos("big", 60));
    // The first display and disc 2; disc 3 is refused.
    Prompts.OkAnswers = {true, true, false};
    Prompts.SpanAnswers = {TCDPrompts::scWriteSet};
    StartDrive(",blocks=600,discs=5");
    Open();
    EXPECT_EQ(Form->Capacity, 600);
    Form->btnCopyAllClick();
    Form->btnBurnClick();
    ASSERT_TRUE(QTest::qWaitFor(
        [this] {
            return !Form->JobRunning() && (Message().startsWith("Discs 1 to") || Message().contains("Error") ||
                                           Message().endsWith("discs created."));
        },
        HangGuardMs))
        << Message().toStdString();
    const QString plan = Prompts.Texts[Prompts.Asked.indexOf("Write Several Discs")];
    const int count = plan.section(" discs:", 0, 0).section(' ', -1).toInt();
    ASSERT_GE(count, 3) << plan.toStdString();
    EXPECT_FALSE(Prompts.SpanOneImageOffered) << "a disc cannot be larger than itself";
    EXPECT_EQ(Message(), QString("Discs 1 to 2 of %1 were written; the others were not.").arg(count));
    EXPECT_EQ(Prompts.Asked, (QStringList{"Insert Blank CD", "Write Several Discs", "Insert Blank CD", "Insert Blank CD"}));
    EXPECT_EQ(Prompts.Texts[2], QString("Please place a blank disc for disc 2 of %1 into drive E:.").arg(count));
    for (const auto& [image, number] : {std::pair{DiscImage, 1}, std::pair{DiscImage + "-2", 2}}) {
        SCOPED_TRACE(image);
        const std::string of = std::to_string(number) + " of " + std::to_string(count);
        EXPECT_NE(RunCommand("isoinfo -d -i " + Quote(image)).Output.find("Volume id: Fotolark " + of), std::string::npos);
        EXPECT_NE(RunCommand("bsdtar -tf " + Quote(image)).Output.find("Albums.dat\n"), std::string::npos);
        const std::string disc = Extract(image);
        EXPECT_NE(ReadBytes(disc + "index.html").find("<p class=\"disc\">Disc " + of + "</p>"), std::string::npos);
        EXPECT_TRUE(fs::exists(disc + "Diorama.exe"));
    }
    EXPECT_FALSE(fs::exists(DiscImage + "-3"));
    EXPECT_EQ(Requests("1B 00 00 00 02"), 2) << "each disc is ejected at its end";
    ExpectJobEndedCleanly();
}
