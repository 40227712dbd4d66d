// The Preferences dialog "Fotolark Application Settings", with real settings files and the
// scanner sources of SANE's "test" backend.
#include "prefs_form.h"
#include "scan_source_list.h"
#include "scratch_settings.h"
#include "hang_guard.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

// The sources of this run, searched once for the whole program.
TScanSourceList& Scanners() {
    // The list is a function-local static, so it is built on the first call and every later test
    // reuses it and whatever its search has found so far.
    static TScanSourceList scanners;
    // Start runs on every call to Scanners(), so any test that reaches the list, even through
    // Form's default argument, has the search under way.
    scanners.Start();
    return scanners;
}

// Blocks until the shared list reports Listed() or HangGuardMs runs out. A timeout fails the
// assertion instead of hanging the run.
void WaitForScanners() {
    ASSERT_TRUE(QTest::qWaitFor([] { return Scanners().Listed(); }, HangGuardMs));
    // Lets events that were queued as the search ended run before the test goes on to build a
    // dialog.
    QCoreApplication::processEvents();
}

// Reads the raw settings file that OpenSettings() names. If the file cannot be opened the result
// is empty, so a before/after comparison still works when nothing was saved yet.
QByteArray SettingsFileBytes() {
    QFile file(OpenSettings()->fileName());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The dialog shows only the drive letter of each ID ("D:", "E:") in its box. It builds the
// description from the rest of the ID and the device path. The empty third field gives no extra
// tip text.
const std::vector<TCDWriterChoice> kTwoWriters{
    {"0:0:0,D: VIRTUAL  CD-RW ONE       1.00", "/dev/sr0", ""},
    {"0:1:0,E: VIRTUAL  CD-RW TWO       2.00", "/dev/sr1", ""},
};

// Every test gets a fresh FSettings. FForm holds only the most recent dialog.
class PrefsFormTest : public ::testing::Test {
protected:
    // The settings the dialog starts from.
    void Store(const std::function<void(TPrefs&)>& change) {
        // Fields the change leaves alone keep the values a fresh TPrefs starts with. A test names
        // only what it cares about.
        TPrefs prefs;
        change(prefs);
        prefs.Save();
    }
    // Replaces any earlier dialog, which destroys the old one. A reference to it kept by the
    // caller is then no longer usable. Empty writers means no recorder, and a null scanners
    // pointer means no scanner interface at all.
    TPrefsForm& Form(std::vector<TCDWriterChoice> writers = {}, TScanSourceList* scanners = &Scanners()) {
        FForm = std::make_unique<TPrefsForm>(nullptr, std::move(writers), scanners);
        // The dialog is shown so that visibility checks and key clicks act on a live window.
        FForm->show();
        return *FForm;
    }
    // Members are destroyed in reverse order, so FForm goes before the scratch settings it was
    // built on.
    TScratchSettings FSettings;
    std::unique_ptr<TPrefsForm> FForm;
};

TEST_F(PrefsFormTest, ControlsTextsAndHints) {
    TPrefsForm& form = Form();
    EXPECT_EQ(form.windowTitle(), "Fotolark Application Settings");
    // 221 pixels tall plus a 26-pixel row for the check box gives 247.
    EXPECT_EQ(form.size(), QSize(307, 221 + 26));  // a row more for the web pages' check box
    EXPECT_EQ(form.lblScanner->text(), "Scanner:");
    EXPECT_EQ(form.lblCDR->text(), "CD-Writer:");
    EXPECT_EQ(form.Label3->text(), "JPEG Image Quality:");
    EXPECT_EQ(form.Label1->text(), "\"Base\" Storage Folder:");
    EXPECT_EQ(form.btnDirSelect->text(), "Select...");
    EXPECT_EQ(form.btnOk->text(), "&Ok");
    EXPECT_EQ(form.btnCancel->text(), "&Cancel");
    EXPECT_TRUE(form.btnOk->isDefault());
    EXPECT_EQ(form.cbxScanners->toolTip(), "Select your default scanner");
    EXPECT_EQ(form.cbxCDR->toolTip(), "Select your CD-R/RW drive");
    EXPECT_EQ(form.udQuality->toolTip(), "Adjust JPEG image quality");
    EXPECT_EQ(form.btnDirSelect->toolTip(), "Choose a folder for storing images and albums");
    EXPECT_EQ(form.btnOk->toolTip(), "Accept preferences");
    EXPECT_EQ(form.btnCancel->toolTip(), "Close without changing preferences");
    EXPECT_EQ(form.sbHelp->toolTip(), "Fotolark Help");
    EXPECT_EQ(form.sbHelp->statusTip(), "Fotolark Help");
    // The up-down runs 1..10 and stands for quality in tens, so the stored 100 shows as 10.
    EXPECT_EQ(form.edQuality->text(), "10");  // "Quality" 100
    EXPECT_TRUE(form.edQuality->isReadOnly());
    EXPECT_EQ(form.udQuality->minimum(), 1);
    EXPECT_EQ(form.udQuality->maximum(), 10);
    EXPECT_TRUE(form.edStorage->isReadOnly());
    // With nothing stored, the storage field shows the default base folder.
    EXPECT_EQ(form.edStorage->text().toStdString(), DefaultBaseFolder());
    // No recorder: the drive box and its label are disabled.
    EXPECT_FALSE(form.cbxCDR->isEnabled());
    EXPECT_FALSE(form.lblCDR->isEnabled());
    EXPECT_EQ(form.lblCDDesc->text(), "");
    EXPECT_EQ(form.cxWebIndex->text(), "Add web pages to the disc");
    EXPECT_EQ(form.cxWebIndex->toolTip(), "Put web pages of the albums on every disc, for any web browser");
    EXPECT_TRUE(form.cxWebIndex->isChecked());  // "WebIndex" defaults to on
    // Below the storage folder, inside the frame of the fields.
    EXPECT_EQ(form.cxWebIndex->parentWidget(), form.Bevel1);
    EXPECT_GT(form.cxWebIndex->geometry().top(), form.edStorage->geometry().bottom());
    // The frame ends above the buttons, so the extra row does not overlap OK.
    EXPECT_LE(form.Bevel1->geometry().bottom(), form.btnOk->geometry().top());
}

TEST_F(PrefsFormTest, CancelLeavesEverySettingAsItWas) {
    // A real folder for ChooseFolder to return. It is removed when the test ends.
    QTemporaryDir folder;
    Store([](TPrefs& prefs) {
        prefs.Quality = 70;
        prefs.CDWriter = "D:";
        prefs.Scansource = "test:0";
        prefs.BaseDir = "/somewhere/photos";
    });
    // Captured after Store but before the dialog exists, so any write by the dialog would show up
    // as a difference.
    const QByteArray before = SettingsFileBytes();
    // The scanner box needs both sources listed, or index 1 would not exist.
    WaitForScanners();
    TPrefsForm& form = Form(kTwoWriters);
    // Replaces the folder dialog, so Select returns the temporary folder without waiting on user
    // input.
    form.ChooseFolder = [&](QWidget*, const QString&, const QString&) { return folder.path(); };
    form.udQuality->setValue(3);
    form.cbxCDR->setCurrentIndex(1);
    form.cbxScanners->setCurrentIndex(1);
    form.btnDirSelect->click();
    // The storage field changes as soon as a folder is chosen, before OK or Cancel.
    EXPECT_EQ(form.edStorage->text(), folder.path());
    form.cxWebIndex->setChecked(false);
    form.btnCancel->click();
    EXPECT_EQ(form.result(), QDialog::Rejected);
    // Byte-for-byte equal: Cancel writes nothing, not even the unchanged values.
    EXPECT_EQ(SettingsFileBytes(), before);
}

TEST_F(PrefsFormTest, EscapeCancelsAndEnterConfirms) {
    Store([](TPrefs& prefs) { prefs.Quality = 50; });
    // Quality 50 is shown as 5.
    TPrefsForm& escaped = Form();
    escaped.udQuality->setValue(8);
    QTest::keyClick(&escaped, Qt::Key_Escape);
    EXPECT_FALSE(escaped.isVisible());
    // A fresh TPrefs reads the saved settings, which still hold 50.
    EXPECT_EQ(TPrefs().Quality, 50);

    // The escaped dialog is destroyed here and must not be touched again.
    TPrefsForm& entered = Form();
    entered.udQuality->setFocus();
    // 5 steps to 6 even though the edit beside it cannot be typed into.
    QTest::keyClick(entered.udQuality, Qt::Key_Up);  // the up-down steps although its edit is read-only
    EXPECT_EQ(entered.edQuality->text(), "6");
    entered.btnDirSelect->setFocus();
    // Return accepts the dialog even though focus is on another button. The 6 shown is saved as
    // 60.
    QTest::keyClick(entered.btnDirSelect, Qt::Key_Return);
    EXPECT_EQ(entered.result(), QDialog::Accepted);
    EXPECT_EQ(TPrefs().Quality, 60);
}

TEST_F(PrefsFormTest, QualityIsShownInStepsOfTen) {
    // 95 shows as 9: the ones digit is dropped. OK then saves 9 × 10 = 90, so the finer value is
    // lost even if the control is never touched.
    Store([](TPrefs& prefs) { prefs.Quality = 95; });
    TPrefsForm& form = Form();
    EXPECT_EQ(form.udQuality->value(), 9);
    EXPECT_EQ(form.edQuality->text(), "9");
    form.btnOk->click();
    EXPECT_EQ(TPrefs().Quality, 90);
}

TEST_F(PrefsFormTest, WebIndexFollowsTheCheckBoxOnOk) {
    Store([](TPrefs& prefs) { prefs.WebIndex = false; });
    TPrefsForm& off = Form();
    EXPECT_FALSE(off.cxWebIndex->isChecked());
    off.btnOk->click();
    EXPECT_FALSE(TPrefs().WebIndex);
    // The raw value is stored as the text "0".
    EXPECT_EQ(OpenSettings()->value("Prefs/WebIndex").toString(), "0");

    TPrefsForm& on = Form();
    // The stored value is now off, so one click turns it on.
    on.cxWebIndex->click();
    on.btnOk->click();
    EXPECT_TRUE(TPrefs().WebIndex);
}

TEST_F(PrefsFormTest, StoredWriterIsPreselectedWithItsDescription) {
    // "E:" matches the letter of the second listed writer, so index 1 is preselected.
    Store([](TPrefs& prefs) { prefs.CDWriter = "E:"; });
    TPrefsForm& form = Form(kTwoWriters);
    EXPECT_TRUE(form.cbxCDR->isEnabled());
    EXPECT_EQ(form.cbxCDR->count(), 2);
    EXPECT_EQ(form.cbxCDR->currentText(), "E:");
    // The runs of blanks in the ID collapse to single blanks, and the device path follows in
    // parentheses.
    EXPECT_EQ(form.lblCDDesc->text(), "VIRTUAL CD-RW TWO 2.00 (/dev/sr1)");
    form.cbxCDR->setCurrentIndex(0);
    // Changing the selection updates the description at once.
    EXPECT_EQ(form.lblCDDesc->text(), "VIRTUAL CD-RW ONE 1.00 (/dev/sr0)");
    form.btnOk->click();
    // OK saves the letter of the selected entry.
    EXPECT_EQ(TPrefs().CDWriter, "D:");
}

// What each drive writes is in the description's tip; the label keeps its single line.
TEST_F(PrefsFormTest, TheDescriptionTipTellsWhatTheDriveWrites) {
    // A non-empty third field is added to the tooltip after a line break. The label's own text
    // never contains it. A drive without that field gets a tooltip equal to the label.
    TPrefsForm& form = Form({{"0:0:0,D: VIRTUAL  BD WRITER       1.00", "/dev/sr0", "writes CD-R, DVD+R, BD-R, BD-RE"},
                             {"0:1:0,E: VIRTUAL  CD-RW TWO       2.00", "/dev/sr1", ""}});
    EXPECT_EQ(form.lblCDDesc->text(), "VIRTUAL BD WRITER 1.00 (/dev/sr0)");
    EXPECT_EQ(form.lblCDDesc->toolTip(), "VIRTUAL BD WRITER 1.00 (/dev/sr0)\nwrites CD-R, DVD+R, BD-R, BD-RE");
    form.cbxCDR->setCurrentIndex(1);
    EXPECT_EQ(form.lblCDDesc->toolTip(), "VIRTUAL CD-RW TWO 2.00 (/dev/sr1)");
}

// The inquiry's fields stand in the device ID without separators; the description keeps a
// blank between them, whatever their padding.
TEST_F(PrefsFormTest, TheDescriptionSeparatesVendorProductAndRevision) {
    // The third and fourth cases show the field widths: 28 unbroken characters split 8, 16 and 4.
    // The first case shows an 8-letter vendor run into its product with no blank. Text after the
    // fields is kept, and an ID shorter than the first field stays whole.
    const struct { const char* id; const char* description; } cases[] = {
        {"0:0:0,D: FOTOLARKDVD WRITER      1.00", "FOTOLARK DVD WRITER 1.00"},
        {"0:0:0,D: VIRTUAL  CD-RW ONE       1.00", "VIRTUAL CD-RW ONE 1.00"},
        {"0:0:0,D: ABCDEFGHIJKLMNOPQRSTUVWXYZ12", "ABCDEFGH IJKLMNOPQRSTUVWX YZ12"},
        {"0:0:0,D: ABCDEFGHIJKLMNOPQRSTUVWXYZ12 (not supported)", "ABCDEFGH IJKLMNOPQRSTUVWX YZ12 (not supported)"},
        {"0:0:0,D: SHORT", "SHORT"},
    };
    for (const auto& c : cases) {
        // Each case builds its own dialog and replaces the last one. The ID is streamed so a
        // failure names its case.
        TPrefsForm& form = Form({{c.id, "", ""}});
        EXPECT_EQ(form.lblCDDesc->text(), c.description) << c.id;
    }
}

TEST_F(PrefsFormTest, WriterSettingFollowsTheListOnOk) {
    Store([](TPrefs& prefs) { prefs.CDWriter = "F:"; });
    // "F:" matches no listed writer, so the first entry is chosen, and OK stores it instead of
    // keeping "F:".
    TPrefsForm& first = Form(kTwoWriters);  // not listed: the first writer
    EXPECT_EQ(first.cbxCDR->currentText(), "D:");
    first.btnOk->click();
    EXPECT_EQ(TPrefs().CDWriter, "D:");

    // With an empty writer list, OK stores an empty string.
    Form({}).btnOk->click();  // no CD-R writer at all: cleared
    EXPECT_EQ(TPrefs().CDWriter, "");
}

TEST_F(PrefsFormTest, ScannerNameDifferingInLetterCaseSelectsThatSource) {
    Store([](TPrefs& prefs) { prefs.Scansource = "TEST:1"; });
    WaitForScanners();
    TPrefsForm& form = Form();
    // The shared list holds two sources, test:0 and test:1.
    EXPECT_EQ(form.cbxScanners->count(), 2);
    // The stored name is matched regardless of letter case. OK then saves the listed spelling.
    EXPECT_EQ(form.cbxScanners->currentText(), "test:1");
    form.btnOk->click();
    EXPECT_EQ(TPrefs().Scansource, "test:1");
}

TEST_F(PrefsFormTest, ScannerChoiceRules) {
    WaitForScanners();
    {
        // Each test starts from fresh settings, so no source is stored here.
        TPrefsForm& form = Form();  // nothing stored: the first source
        EXPECT_EQ(form.cbxScanners->currentText(), "test:0");
        form.cbxScanners->setCurrentIndex(1);
        form.btnOk->click();
        EXPECT_EQ(TPrefs().Scansource, "test:1");
    }
    {
        Store([](TPrefs& prefs) { prefs.Scansource = "gone:0"; });
        // Unlike an unlisted writer, an unlisted scanner leaves the box with no selection (index
        // -1), and OK keeps the stored name.
        TPrefsForm& form = Form();  // no longer listed and not replaced: kept
        EXPECT_EQ(form.cbxScanners->currentIndex(), -1);
        form.btnOk->click();
        EXPECT_EQ(TPrefs().Scansource, "gone:0");
    }
    {
        // A null list leaves the box empty, and OK clears the setting.
        TPrefsForm& form = Form({}, nullptr);  // no scanner interface: cleared
        EXPECT_EQ(form.cbxScanners->count(), 0);
        form.btnOk->click();
        EXPECT_EQ(TPrefs().Scansource, "");
    }
}

TEST_F(PrefsFormTest, ScannerListShowsTheSearchUntilItEnds) {
    Store([](TPrefs& prefs) { prefs.Scansource = "test:1"; });
    // A private list whose search starts only when the dialog starts it. The dialog cannot open on
    // a finished result.
    TScanSourceList searching;  // not started: the dialog starts it
    TPrefsForm& form = Form({}, &searching);
    // While the search runs, the box shows a placeholder and is disabled.
    EXPECT_EQ(form.cbxScanners->currentText(), "Looking for scanners...");
    EXPECT_FALSE(form.cbxScanners->isEnabled());
    // qWaitFor processes events while it waits, which lets the result reach the dialog. The box is
    // then enabled with the stored source selected.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.cbxScanners->isEnabled(); }, HangGuardMs));
    EXPECT_EQ(form.cbxScanners->currentText(), "test:1");
}

TEST_F(PrefsFormTest, OkBeforeTheSearchEndsKeepsTheStoredScanner) {
    Store([](TPrefs& prefs) { prefs.Scansource = "test:1"; });
    TScanSourceList searching("libsane-not-installed.so.1");
    TPrefsForm& form = Form({}, &searching);
    // No events have run since show(), so the box still holds the placeholder. OK must then save
    // the stored source unchanged.
    form.btnOk->click();  // no events processed since show(): the result has not arrived
    EXPECT_EQ(TPrefs().Scansource, "test:1");
}

TEST_F(PrefsFormTest, NewBaseFolderChangesTheStorageFolders) {
    QTemporaryDir base;
    // The album folder for the base that is current before the dialog changes it.
    const std::string current = StorageFolders(BaseFolder("")).AlbumDir;
    TPrefsForm& form = Form();
    // The dialog passes its title and the current base folder as the starting point.
    form.ChooseFolder = [&](QWidget*, const QString& title, const QString& start) {
        EXPECT_EQ(title, "Base Storage Folder");
        EXPECT_EQ(start.toStdString(), DefaultBaseFolder());
        return base.path();
    };
    form.btnDirSelect->click();
    form.btnOk->click();
    EXPECT_EQ(TPrefs().BaseDir, base.path().toStdString());

    // Compared with the old album folder, a new base gives new folders, and the thumbnail and
    // image folders now exist. The album folder is the base plus "/Albums/".
    const auto changed = ChangedStorageFolders(current);
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->AlbumDir, base.path().toStdString() + "/Albums/");
    EXPECT_TRUE(QDir(QString::fromStdString(changed->ThumbDir)).exists());
    EXPECT_TRUE(QDir(QString::fromStdString(changed->ImageDir)).exists());
    // The same folder again changes nothing.
    EXPECT_FALSE(ChangedStorageFolders(changed->AlbumDir));
}

} // namespace
