/*
 * Builds the "Create a CD" window's controls, sizes it and loads the album folder into the left
 * list. It also hooks the window to the shared burner component and governs how the window
 * minimises, resizes and closes. The constructor lays out the controls through CreateControls,
 * which uses MakeListPanel and MakeFooter. It then loads FAlbums and attaches the burner callbacks
 * last. Callbacks from the recording thread are queued onto this window's thread, and the drive
 * waits of this window's own thread are painted at once. Closing is refused while btnClose is
 * disabled, and both done and the destructor finish any pending job first.
 */
#include "cd_form.h"

#include "cd_form_lists.h"
#include "cd_form_widgets.h"
#include "help_button.h"
#include "mcdburner.h"
#include "prefs.h"
#include "recorder_steps.h"
#include "window_state.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QStyle>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// autoDefault is off, so no button of this dialog becomes the default that Enter presses. The
// button has no parent until a layout adopts it.
QPushButton* MakeButton(const char* name, const QString& text, const QString& hint) {
    auto* button = new QPushButton(text);
    button->setObjectName(name);
    button->setAutoDefault(false);
    SetCDHint(button, hint);
    return button;
}

// Plain text, so album names and messages that contain markup are shown literally.
QLabel* MakeLabel(const char* name) {
    auto* label = new QLabel;
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

// FPrompts takes FOwnPrompts.get() only when no prompts were passed. This relies on FOwnPrompts
// being declared before FPrompts, so that it is already built when FPrompts is initialised.
TCDForm::TCDForm(const TStorageFolders& folders, TMCDBurner& burner, const QString& helpFile, TCDPrompts* prompts,
                 QWidget* parent)
    : QDialog(parent), FFolders(folders), FBurner(burner), FHelpFile(helpFile),
      FOwnPrompts(prompts ? nullptr : std::make_unique<TCDDialogPrompts>()),
      FPrompts(prompts ? prompts : FOwnPrompts.get()) {
    setObjectName("CDForm");
    setWindowTitle("Create a CD");
    setWindowFlags(Qt::Window | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    // Must come before the resize below, which adds cxVerify's size hint and the vertical spacing.
    // For example, a hint of 20 and spacing of 6 give a height of 476.
    CreateControls();
    // The designed 517 x 450, one row taller for "Verify written data", so that the album
    // lists keep their designed height.
    resize(517, 450 + cxVerify->sizeHint().height() + style()->pixelMetric(QStyle::PM_LayoutVerticalSpacing));
    setMinimumSize(450, 250);
    // Saved from done() under "Window/CDWindow".
    PJRegWdwState1 = new TPJRegWdwState(this, "Window/CDWindow", OpenSettings, false);

    // The component's stored configuration for album discs; each job sets its own parts.
    ApplyBurnerSettings(FBurner);
    // When web pages are off, changing the title triggers no recount of space (see the connection
    // below).
    FWebPages = TPrefs().WebIndex;
    ViewerPath = ViewerPathFor(QCoreApplication::applicationDirPath().toStdString());
    lblUsed->setText("Used: 0.00");
    lblAvailable->setText("Available: 0.00");
    SetMessage("");
    FAlbums = FindAlbums(FFolders.AlbumDir);
    // The list box gets plain pointers, and FAlbums keeps ownership of the albums.
    for (const auto& album : FAlbums) LBAlbums->AppendAlbum(album.get());
    // Without drive access only an image file can be made. The box stays checked, and the
    // exclusive toggles of the hand-over targets leave disabled boxes untouched.
    if (!FBurner.ASPIInitialized()) {
        cxISOFile->setChecked(true);
        cxISOFile->setEnabled(false);
    }
    AttachBurnerHandlers();
    // The title is on the index page, so it counts in the pages' space.
    connect(edTitle, &QLineEdit::textChanged, this, [this] {
        // Nothing is counted before the window has been shown, so typing during construction
        // cannot run UpdateSpace before FormActivate.
        if (FWebPages && FShown) UpdateSpace();
    });
}

TCDForm::~TCDForm() {
    // Finishes the job before the handlers are cleared, so the job's last callbacks still reach
    // this window. Afterwards the burner keeps no lambdas that point at a destroyed form.
    FinishPendingJob();
    DetachBurnerHandlers();
}

void TCDForm::CreateControls() {
    LBAlbums = new TAlbumListBox("LBAlbums", "Albums in current \"base folder\"");
    btnCopyAll = MakeButton("btnCopyAll", "&Add All", "Put all albums into layout");
    LBLayout = new TAlbumListBox("LBLayout", "Albums to write to CD");
    btnRemoveAll = MakeButton("btnRemoveAll", "&Remove All", "Clear albums from layout");
    // Both lists share the same drag rules. The drop lambda captures its own list, so LBDragDrop
    // knows which list is the target.
    for (TAlbumListBox* list : {LBAlbums, LBLayout}) {
        list->OnDragOver = [this](QObject* source) { return LBDragOver(source); };
        list->OnDragDrop = [this, list](QObject* source, QPoint pos) { LBDragDrop(list, source, pos); };
    }
    connect(btnCopyAll, &QPushButton::clicked, this, &TCDForm::btnCopyAllClick);
    connect(btnRemoveAll, &QPushButton::clicked, this, &TCDForm::btnRemoveAllClick);

    // Only the album panel gets the extra drop-down button beside "Add All".
    FAlbumPanel = MakeListPanel("Available Albums (drag to layout)", LBAlbums, btnCopyAll, MakeAddChoice());
    FAlbumPanel->setObjectName("FAlbumPanel");
    FAlbumPanel->setMinimumWidth(200);
    FLayoutPanel = MakeListPanel("CD Layout (write to CD)", LBLayout, btnRemoveAll);
    FSplitter = new QSplitter(Qt::Horizontal);
    FSplitter->setObjectName("FSplitter");
    FSplitter->setHandleWidth(4);
    // Neither list can be dragged down to zero width.
    FSplitter->setChildrenCollapsible(false);
    FSplitter->addWidget(FAlbumPanel);
    FSplitter->addWidget(FLayoutPanel);

    // Ticks once a second into FTimerTimer while it runs. Jobs start it, and HandOverDone stops
    // it.
    FTimer = new QTimer(this);
    FTimer->setInterval(1000);
    connect(FTimer, &QTimer::timeout, this, &TCDForm::FTimerTimer);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FSplitter, 1);
    layout->addLayout(MakeFooter());
}

QWidget* TCDForm::MakeListPanel(const char* heading, TAlbumListBox* list, QPushButton* button, QWidget* extra) {
    auto* panel = new QWidget;
    auto* title = new QLabel(heading);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    buttonRow->addWidget(button);
    if (extra) {
        buttonRow->setSpacing(0);  // a drop-down arrow joined to its button
        buttonRow->addWidget(extra);
    }
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(title);
    // Stretch factor 1 gives the list all extra height, keeping the heading and buttons at their
    // natural size.
    layout->addWidget(list, 1);
    layout->addLayout(buttonRow);
    return panel;
}

QLayout* TCDForm::MakeFooter() {
    FProgress = new QProgressBar;
    FProgress->setObjectName("FProgress");
    FProgress->setTextVisible(true);
    FProgress->setValue(0);

    lblUsed = MakeLabel("lblUsed");
    lblAvailable = MakeLabel("lblAvailable");
    lblAvailable->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblMessage = MakeLabel("lblMessage");
    QFont bold = lblMessage->font();
    bold.setBold(true);
    lblMessage->setFont(bold);
    QPalette messageColours = lblMessage->palette();
    messageColours.setColor(QPalette::WindowText, Qt::red);
    messageColours.setColor(QPalette::Window, Qt::white);
    lblMessage->setPalette(messageColours);
    // A label paints no background of its own, so without auto-fill the white Window colour would
    // not show.
    lblMessage->setAutoFillBackground(true);

    cxTestBurn = new QCheckBox("&Test Write");
    cxTestBurn->setObjectName("cxTestBurn");
    SetCDHint(cxTestBurn, "Test writing to CD");
    // Below "Test Write", which records nothing there could be to read back.
    cxVerify = new QCheckBox("Verify written data");
    cxVerify->setObjectName("cxVerify");
    SetCDHint(cxVerify, "Read back what was written and compare it");
    // Restores the stored choice. The toggled handler below writes each later change back.
    cxVerify->setChecked(ReadVerifySetting());
    // Toggled fires only on change, and Test Write starts unchecked, so Verify starts enabled.
    connect(cxTestBurn, &QCheckBox::toggled, cxVerify, [this](bool test) { cxVerify->setEnabled(!test); });
    connect(cxVerify, &QCheckBox::toggled, this, [](bool verify) { WriteVerifySetting(verify); });
    cxISOFile = new QCheckBox("Create ISO File");
    cxISOFile->setObjectName("cxISOFile");
    SetCDHint(cxISOFile, "Create CD image file");
    Label1 = new QLabel("Title for CD:");
    Label1->setObjectName("Label1");
    edTitle = new QLineEdit;
    edTitle->setObjectName("edTitle");
    // At most 32 characters, and the validator rejects control characters.
    edTitle->setMaxLength(32);
    edTitle->setValidator(new TNoControlCharsValidator(edTitle));
    SetCDHint(edTitle, "Enter a title for the CD");
    Label1->setBuddy(edTitle);

    sbHelp = CreateHelpButton(this, FHelpFile);
    btnAbort = MakeButton("btnAbort", "&Abort Write", "Stop writing the CD or ISO file");
    // Hidden until a job starts. The burn button starts disabled.
    btnAbort->hide();
    btnBurn = MakeButton("btnBurn", "&Write CD", "Write albums to CD or ISO file");
    btnBurn->setEnabled(false);
    btnClose = MakeButton("btnClose", "&Close", "Close this window");
    connect(btnAbort, &QPushButton::clicked, this, &TCDForm::btnAbortClick);
    connect(btnBurn, &QPushButton::clicked, this, &TCDForm::btnBurnClick);
    // Goes through the overridden reject, so clicking Close does nothing while the button is
    // disabled.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);

    auto* space = new QHBoxLayout;
    space->addWidget(lblUsed);
    space->addStretch();
    space->addWidget(lblAvailable);
    auto* options = new QGridLayout;
    options->addWidget(cxTestBurn, 0, 0);
    options->addWidget(cxISOFile, 0, 1);
    options->addWidget(cxVerify, 1, 0);
    AddHandOverTargets(options);
    // Column 3 takes all spare width, which keeps the check boxes in columns 0 to 2 packed to the
    // left.
    options->setColumnStretch(3, 1);
    auto* title = new QHBoxLayout;
    title->addWidget(Label1);
    title->addWidget(edTitle, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(sbHelp);
    buttons->addStretch();
    buttons->addWidget(btnAbort);
    buttons->addWidget(btnBurn);
    buttons->addWidget(btnClose);

    auto* footer = new QVBoxLayout;
    footer->addWidget(FProgress);
    footer->addLayout(space);
    footer->addWidget(lblMessage);
    footer->addLayout(options);
    footer->addLayout(title);
    footer->addLayout(buttons);
    return footer;
}

void TCDForm::SetMessage(const QString& text) {
    // Keeps the message apart from the label, so that ShowDriveWait can put it back after a wait.
    FMessage = text;
    lblMessage->setText(text);
}

void TCDForm::ShowDriveWait(int seconds) {
    // A positive count shows the wait text, and zero or less restores FMessage. For example,
    // ShowDriveWait(5) shows DriveWaitMessage(5), and ShowDriveWait(0) then brings back
    // "Finalizing Track...".
    lblMessage->setText(seconds > 0 ? QString::fromStdString(DriveWaitMessage(seconds)) : FMessage);
    // An immediate repaint, not update(), because the event loop cannot paint while this thread is
    // blocked on the drive.
    lblMessage->repaint();  // also while this thread itself waits for the drive
}

// ---- Window behaviour ----

void TCDForm::showEvent(QShowEvent* event) {
    // The base class runs first, so the window is shown before FormActivate is queued.
    QDialog::showEvent(event);
    // The first display asks its questions in modal dialogs of their own, so it runs once
    // this window is on the screen and active, not inside the event that shows it.
    if (!FShown) QTimer::singleShot(0, this, &TCDForm::FormActivate);
}

void TCDForm::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // Acts only on a state change into the minimised state. Restoring the window does not bring
    // the other windows back.
    if (event->type() == QEvent::WindowStateChange && isMinimized()) {
        // Minimising this window minimises the whole program, whose main window it blocks.
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window != this && window->isVisible() && !window->isMinimized()) window->showMinimized();
    }
}

void TCDForm::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Every resize splits the space evenly again, undoing any split the user dragged. For example,
    // a width of 405 with a handle of 4 gives half = 200 and sizes {200, 201}.
    const int half = (FSplitter->width() - FSplitter->handleWidth()) / 2;
    FSplitter->setSizes({half, FSplitter->width() - FSplitter->handleWidth() - half});
}

void TCDForm::closeEvent(QCloseEvent* event) {
    // While a job is being prepared or runs, the window stays (its buttons say so too).
    if (!btnClose->isEnabled()) {
        // Ignoring the event keeps the window open.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TCDForm::reject() {
    // Escape and the Close button both land here, and both are refused while btnClose is disabled.
    if (btnClose->isEnabled()) QDialog::reject();
}

void TCDForm::done(int result) {
    // Ends any pending job before the window state is saved and the dialog is hidden.
    FinishPendingJob();
    PJRegWdwState1->Save();
    QDialog::done(result);
}

void TCDForm::AttachBurnerHandlers() {
    // Every file is added and none is skipped. Only the long file name is passed on to the window.
    FBurner.OnAddFile = [this](TMCDBurner*, const std::string&, std::string& longFileName, std::string&, TDateTime&,
                               int32_t, int64_t, bool& skip) {
        OnAddFile(longFileName);
        skip = false;
    };
    // Both events arrive on the recording thread: the window work is queued for this one.
    FBurner.OnFinalizingTrack = [this](TMCDBurner*) {
        // Queued onto this window's thread, where FFinalizing and the label may be touched.
        QMetaObject::invokeMethod(
            this,
            [this] {
                FFinalizing = true;
                SetMessage("Finalizing Track...");
            },
            Qt::QueuedConnection);
    };
    // Waits of the recording thread are shown through the event loop; this thread's own
    // waits (the drive commands after a job) at once.
    FBurner.OnDriveWait = [this](TSCSIDevice*, int seconds) {
        // On this thread a queued call would not run until the wait ended, so the wait is shown
        // directly.
        if (QThread::currentThread() == thread()) ShowDriveWait(seconds);
        else QMetaObject::invokeMethod(this, [this, seconds] { ShowDriveWait(seconds); }, Qt::QueuedConnection);
    };
    FBurner.OnWriteDone = [this](TMCDBurner*, const std::string& error) {
        // The lambda captures the error by value, so the text outlives the reference that the
        // callback received.
        QMetaObject::invokeMethod(this, [this, error] { WriteDone(error); }, Qt::QueuedConnection);
    };
}

void TCDForm::DetachBurnerHandlers() {
    // Clears all four callbacks, so the burner cannot call back into a window that is gone.
    FBurner.OnAddFile = nullptr;
    FBurner.OnFinalizingTrack = nullptr;
    FBurner.OnDriveWait = nullptr;
    FBurner.OnWriteDone = nullptr;
}
