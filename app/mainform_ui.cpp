// Construction of the main window's controls, actions, menus and tool bars.
#include "mainform.h"

#include "album_tree.h"
#include "find_field.h"
#include "hints.h"
#include "image_view.h"
#include "up_down.h"

#include <QActionGroup>
#include <QKeySequence>
#include <QLabel>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Makes an action owned by `owner`, so it is deleted with the window. With an empty hint, SetHint
// is not called at all. Most calls below pass a two-part "short|long" hint, and callers that give
// no icon get a null QIcon.
QAction* MakeAction(QObject* owner, const char* name, const QString& caption, const QString& hint,
                    const QIcon& icon = QIcon()) {
    auto* action = new QAction(icon, caption, owner);
    action->setObjectName(QString::fromLatin1(name));
    if (!hint.isEmpty()) SetHint(action, hint);
    return action;
}

// A menu item with its own caption that runs `action` and follows its enabled and checked
// state (an item bound to an action shows the action's caption unless it has its own).
QAction* AddMenuItem(QMenu* menu, const char* name, QAction* action, const QString& caption = QString()) {
    // With no caption of its own, the action itself is put into the menu, so the menu, the tool
    // bars and every other holder share one object and one state.
    if (caption.isEmpty()) {
        menu->addAction(action);
        return action;
    }
    // The menu creates and owns this separate item. Its icon, checkability and status tip are
    // copied once, here; later changes to these on the action do not reach it.
    auto* item = menu->addAction(action->icon(), caption);
    item->setObjectName(QString::fromLatin1(name));
    item->setCheckable(action->isCheckable());
    item->setStatusTip(action->statusTip());
    // Only the enabled and checked states are mirrored. These are what UpdateActions-style code
    // and the zoom group change after start-up.
    auto follow = [item, action] {
        item->setEnabled(action->isEnabled());
        item->setChecked(action->isChecked());
    };
    // Run once so the item starts in step with the action. After that it runs on every
    // QAction::changed of the action.
    follow();
    // The item is the context object, so this connection ends when the menu deletes the item.
    QObject::connect(action, &QAction::changed, item, follow);
    // Clicking the item triggers the real action. A checkable action toggles itself and emits
    // changed, and `follow` then sets the item's check from the action, which keeps the two equal.
    // Zoom actions in the exclusive group stay exclusive this way.
    QObject::connect(item, &QAction::triggered, action, &QAction::trigger);
    return item;
}

} // namespace

// Every action pointer used by CreateMenus, CreatePopupMenus and CreateToolBars is assigned here,
// so this has to run before them. The start text's links also trigger A_ImportFolder and
// A_NewImage when clicked.
void TMainForm::CreateActions() {
    // The tool bar uses this caption. The Image menu gives the item its own caption instead.
    A_FitWidth = MakeAction(this, "A_FitWidth", "&FitToWidth", "Fit to width|Fit image to width of display area", ThemeIcon("zoom-fit-width", "fit_width"));
    A_FitHeight = MakeAction(this, "A_FitHeight", "Fit to Hei&ght", "Fit to height|Fit image to height of display area", ThemeIcon("zoom-fit-height", "fit_height"));
    A_OriginalSize = MakeAction(this, "A_OriginalSize", "&Original Size", "Original size|Show image in its original size", ThemeIcon("zoom-original", "original_size"));
    A_FlipH = MakeAction(this, "A_FlipH", "Flip &Horizontal", "Flip Horizontal|Flip the image horizontally", ThemeIcon("object-flip-horizontal", "flip_h"));
    A_FlipV = MakeAction(this, "A_FlipV", "Flip &Vertical", "Flip Vertical|Flip the image vertically", ThemeIcon("object-flip-vertical", "flip_v"));
    A_RotateL = MakeAction(this, "A_RotateL", "Rotate &Left", "Rotate Left|Rotate image 90 degrees to left", ThemeIcon("object-rotate-left", "rotate_left"));
    A_RotateR = MakeAction(this, "A_RotateR", "Rotate &Right", "Rotate Right|Rotate image 90 degrees to right", ThemeIcon("object-rotate-right", "rotate_right"));
    // These three have no hint of their own; their tool buttons' hints are shown for them.
    A_Brightness = MakeAction(this, "A_Brightness", "&Brightness/Gamma...", "Brightness and Contrast|Modify brightness, contrast, or gamma", ThemeIcon("display-brightness", "brightness"));
    // The only action here whose icon comes from BundledIcon rather than ThemeIcon.
    A_ApplyRotation = MakeAction(this, "A_ApplyRotation", "&Apply Fine Rotation", "Apply Rotation|Keep rotated image", BundledIcon("apply_rotation"));
    A_ApplyCrop = MakeAction(this, "A_ApplyCrop", "Apply &Cropping", "Crop Image|Apply the selected cropping area", ThemeIcon("transform-crop", "apply_crop"));
    A_Discard = MakeAction(this, "A_Discard", "&Discard Image", "Discard Image|Clear the image without saving it", ThemeIcon("edit-delete", "discard"));
    A_NewAlbum = MakeAction(this, "A_NewAlbum", "&New Album", "New Album|Create a new album", ThemeIcon("folder-new", "new_album"));
    A_CreateCD = MakeAction(this, "A_CreateCD", "&Create CD", "Create CD|Create a CD from albums", ThemeIcon("media-optical", "make_cd"));
    A_SaveAlbums = MakeAction(this, "A_SaveAlbums", "&Save Albums", "Save|Save all albums", ThemeIcon("document-save", "save"));
    A_Scan = MakeAction(this, "A_Scan", "&Scan", "Scan|Scan a photo or slide", ThemeIcon("scanner", "scan"));
    A_NewImage = MakeAction(this, "A_NewImage", "&Open Image...", "Open Image|Load an image from disk", ThemeIcon("document-open", "open_image"));
    A_ImportFolder = MakeAction(this, "A_ImportFolder", "&Import Folder...", "Import Folder|Add every picture of a folder and its sub-folders to an album", ThemeIcon("folder-download", "open_image"));
    A_SaveImage = MakeAction(this, "A_SaveImage", "&Save Changed Image", "Save Image|Save changes to displayed image", ThemeIcon("document-save-as", "save_image"));
    // Their hints name the step they would take (see UpdateHistoryActions).
    A_Undo = MakeAction(this, "A_Undo", "&Undo", "Undo", ThemeIcon("edit-undo", "undo"));
    // Undo and Redo carry the edit shortcuts. Their menu items are the actions themselves, so the
    // shortcuts work through the menu bar.
    A_Undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    A_Redo = MakeAction(this, "A_Redo", "R&edo", "Redo", ThemeIcon("edit-redo", "redo"));
    // With setShortcuts the first sequence, Ctrl+Y, is the primary one and is shown in the menu;
    // Ctrl+Shift+Z works as well.
    A_Redo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});

    // QActionGroup is exclusive by default, so checking one zoom action unchecks the other two.
    FZoomGroup = new QActionGroup(this);
    for (QAction* zoom : {A_OriginalSize, A_FitWidth, A_FitHeight}) {
        zoom->setCheckable(true);
        FZoomGroup->addAction(zoom);
    }
    // setChecked emits toggled, not triggered, so ApplyZoomMode is not run here at start-up; only
    // the check mark is set.
    A_OriginalSize->setChecked(true);
    // Each zoom action stores its mode in FZoomMode before calling ApplyZoomMode, so the call sees
    // the new mode.
    connect(A_OriginalSize, &QAction::triggered, this, [this] { FZoomMode = zmOriginalSize; ApplyZoomMode(); });
    connect(A_FitWidth, &QAction::triggered, this, [this] { FZoomMode = zmFitWidth; ApplyZoomMode(); });
    connect(A_FitHeight, &QAction::triggered, this, [this] { FZoomMode = zmFitHeight; ApplyZoomMode(); });

    // A second exit action for the tool bar. The File menu's own Exit item, made in CreateMenus,
    // also goes to ExitApp.
    tbExit = MakeAction(this, "tbExit", "E&xit", "Exit|Close Fotolark", ThemeIcon("application-exit", "exit"));
    connect(tbExit, &QAction::triggered, this, &TMainForm::ExitApp);
    // Checkable, and placed only on the ModifyBar tool bar. FAlbumTreeClick unchecks it under a
    // QSignalBlocker when a tree node is clicked.
    tbCrop = MakeAction(this, "tbCrop", "Select Crop Area", "Select Crop Area|Select an area for cropping", ThemeIcon("edit-select", "crop_select"));
    tbCrop->setCheckable(true);

    connect(A_SaveAlbums, &QAction::triggered, this, &TMainForm::SaveAlbums);
    connect(A_NewAlbum, &QAction::triggered, this, &TMainForm::A_NewAlbumExecute);
    connect(A_Discard, &QAction::triggered, this, &TMainForm::tbDiscardClick);
    connect(A_FlipH, &QAction::triggered, this, &TMainForm::FlipHorizontal);
    connect(A_FlipV, &QAction::triggered, this, &TMainForm::FlipVertical);
    // RotateImage is called with 0 for left and 1 for right.
    connect(A_RotateL, &QAction::triggered, this, [this] { RotateImage(0); });
    connect(A_RotateR, &QAction::triggered, this, [this] { RotateImage(1); });
    connect(A_ApplyRotation, &QAction::triggered, this, &TMainForm::ApplyFineRotation);
    connect(A_ApplyCrop, &QAction::triggered, this, &TMainForm::ApplyCropping);
    connect(A_Brightness, &QAction::triggered, this, &TMainForm::ChangeBrightness);
    // Saving from the button passes true to CommitImage. FAlbumTreeClick passes false when the
    // user agrees to keep a changed image.
    connect(A_SaveImage, &QAction::triggered, this, [this] { CommitImage(true); });
    connect(A_NewImage, &QAction::triggered, this, &TMainForm::tbNewImageClick);
    connect(A_Scan, &QAction::triggered, this, &TMainForm::ScanItemClick);
    connect(A_ImportFolder, &QAction::triggered, this, &TMainForm::ImportFolderClick);
    connect(tbCrop, &QAction::triggered, this, &TMainForm::tbCropClick);
    connect(A_CreateCD, &QAction::triggered, this, &TMainForm::CreateCD);
    connect(A_Undo, &QAction::triggered, this, &TMainForm::UndoEdit);
    connect(A_Redo, &QAction::triggered, this, &TMainForm::RedoEdit);
    A_PhotoInfo = MakeAction(this, "A_PhotoInfo", "Photo &Information...", "Photo Information|Show when, where and with what the photo was taken");
    A_PhotoInfo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    connect(A_PhotoInfo, &QAction::triggered, this, &TMainForm::ShowImageInformation);
    A_Find = MakeAction(this, "A_Find", "&Find", "Find|Find albums and photos by their words");
    // QKeySequence::Find is the platform's standard find key, which the search field's placeholder
    // gives as Ctrl+F.
    A_Find->setShortcut(QKeySequence::Find);
    addAction(A_Find);  // a shortcut of the window, wherever the focus is
    connect(A_Find, &QAction::triggered, this, &TMainForm::FocusFind);
}

// Builds the menu bar in the order File, Scanner, Image, CD, Help. Most items are bound to the
// actions from CreateActions, so their enabled and checked states follow those actions.
void TMainForm::CreateMenus() {
    QMenu* file = menuBar()->addMenu("&File");
    AddMenuItem(file, "FileNewAlbum", A_NewAlbum);
    AddMenuItem(file, "FileSaveAlbums", A_SaveAlbums);
    AddMenuItem(file, "FileImportFolder", A_ImportFolder);
    file->addSeparator();
    // Preferences and Exit are plain menu actions, not shared with any tool bar.
    FilePrefs = file->addAction("&Preferences...");
    FilePrefs->setObjectName("FilePrefs");
    connect(FilePrefs, &QAction::triggered, this, &TMainForm::FilePrefsClick);
    QMenu* toolbars = file->addMenu("&Toolbars");
    toolbars->setObjectName("FileToolbars");
    // These three arrays are matched by index. Index `tag` gives the object name, the caption and
    // the member that receives the item, so they must keep the same length and order.
    const char* names[] = {"FileTools", "PositionTools", "ModifyTools"};
    const char* captions[] = {"&File Tools", "Image &Sizing and Rotation", "Image &Modification"};
    QAction** items[] = {&FileTools, &PositionTools, &ModifyTools};
    for (int tag = 0; tag < 3; ++tag) {
        QAction* item = toolbars->addAction(captions[tag]);
        item->setObjectName(names[tag]);
        // The index 0, 1 or 2 is stored as the item's data, and the item is passed to ToolbarCheck
        // when triggered.
        item->setData(tag);
        item->setCheckable(true);
        // All three start checked, matching the three tool bars, which CreateToolBars adds as
        // shown.
        item->setChecked(true);
        connect(item, &QAction::triggered, this, [this, item] { ToolbarCheck(item); });
        *items[tag] = item;
    }
    file->addSeparator();
    FileExit = file->addAction("E&xit");
    FileExit->setObjectName("FileExit");
    connect(FileExit, &QAction::triggered, this, &TMainForm::ExitApp);

    QMenu* scanner = menuBar()->addMenu("&Scanner");
    AddMenuItem(scanner, "ScanItem", A_Scan);
    // The scanner source submenu is created empty here.
    ScanSourceItem = scanner->addMenu("Select So&urce");
    ScanSourceItem->setObjectName("ScanSourceItem");

    QMenu* image = menuBar()->addMenu("&Image");
    AddMenuItem(image, "ImageUndo", A_Undo);
    AddMenuItem(image, "ImageRedo", A_Redo);
    image->addSeparator();
    // Given its own caption, which differs from the action's "&FitToWidth"; the other two zoom
    // items show their actions' captions.
    AddMenuItem(image, "ImageFitWidth", A_FitWidth, "&Fit to Width");
    AddMenuItem(image, "ImageFitHeight", A_FitHeight);
    AddMenuItem(image, "ImageOriginalSize", A_OriginalSize);
    image->addSeparator();
    AddMenuItem(image, "ImageFlipV", A_FlipV);
    AddMenuItem(image, "ImageFlipH", A_FlipH);
    image->addSeparator();
    AddMenuItem(image, "ImageRotateL", A_RotateL);
    AddMenuItem(image, "ImageRotateR", A_RotateR);
    image->addSeparator();
    // The menu names contrast as well; the action's own caption, "&Brightness/Gamma...", stays on
    // the tool bar.
    AddMenuItem(image, "ImageModify", A_Brightness, "&Brightness/Gamma/Contrast...");
    image->addSeparator();
    AddMenuItem(image, "ImageApplyRotation", A_ApplyRotation);
    AddMenuItem(image, "ImageApplyCrop", A_ApplyCrop);
    image->addSeparator();
    AddMenuItem(image, "ImageNewImage", A_NewImage);
    AddMenuItem(image, "ImageDiscard", A_Discard);
    AddMenuItem(image, "ImageSave", A_SaveImage);
    image->addSeparator();
    AddMenuItem(image, "ImageInfo", A_PhotoInfo);

    QMenu* cd = menuBar()->addMenu("&CD");
    AddMenuItem(cd, "CDCreate", A_CreateCD);

    QMenu* help = menuBar()->addMenu("&Help");
    HelpContents = help->addAction(ThemeIcon("help-contents", "help"), "&Contents");
    HelpContents->setObjectName("HelpContents");
    HelpContents->setShortcut(QKeySequence::HelpContents);
    connect(HelpContents, &QAction::triggered, this, &TMainForm::HelpContentsClick);
    help->addSeparator();
    HelpAbout = help->addAction("About Fotolark...");
    // The popup menus are built from here, in the middle of the Help menu's setup. They need
    // A_NewAlbum, which CreateActions has already made.
    CreatePopupMenus();
    HelpAbout->setObjectName("HelpAbout");
    connect(HelpAbout, &QAction::triggered, this, &TMainForm::HelpAboutClick);
}

void TMainForm::CreatePopupMenus() {
    // Unlike MakeAction, this helper always calls SetHint, and the menu that creates each action
    // owns it.
    auto item = [](QMenu* menu, const char* name, const QString& caption, const QString& hint) {
        QAction* action = menu->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        SetHint(action, hint);
        return action;
    };
    FTreeMenu = new QMenu(this);
    FTreeMenu->setObjectName("FTreeMenu");
    // The tree menu's New Album entry is the same action as the File menu's and the tool bar's, so
    // enabling or disabling it affects all three.
    TreeNewAlbum = A_NewAlbum;
    FTreeMenu->addAction(A_NewAlbum);
    FTreeMenu->addSeparator();
    TreeEdit = item(FTreeMenu, "TreeEdit", "Change Photo Properties...", "Modify photo|Change photo's caption or notes");
    TreeDelete = item(FTreeMenu, "TreeDelete", "&Remove", "Delete album or slide/Delete the selected album/slide");
    FTreeMenu->addSeparator();
    TreeShowImage = item(FTreeMenu, "TreeShowImage", "&Show Full Image", "Display Image|Show full-size image");
    connect(TreeEdit, &QAction::triggered, this, &TMainForm::TreeEditClick);
    connect(TreeDelete, &QAction::triggered, this, &TMainForm::TreeDeleteClick);
    // Added after Show Full Image, so it is the last entry of the tree menu.
    TreeInfo = item(FTreeMenu, "TreeInfo", "Photo &Information...", "Photo Information|Show when, where and with what the photo was taken");
    connect(TreeShowImage, &QAction::triggered, this, &TMainForm::ShowPhoto);
    connect(TreeInfo, &QAction::triggered, this, &TMainForm::TreeInfoClick);
    // FTreeMenuPopup recomputes which entries are enabled each time the menu is about to show.
    // FAlbumTreeMouseUp also calls it just before popup.
    connect(FTreeMenu, &QMenu::aboutToShow, this, &TMainForm::FTreeMenuPopup);

    // Popped up by FAlbumTreeDragDrop when a photo is dropped on a different album, or when the
    // image view's album photo is dropped on an album.
    FPhotoMenu = new QMenu(this);
    FPhotoMenu->setObjectName("FPhotoMenu");
    PhotoMove = item(FPhotoMenu, "PhotoMove", "Move Here", "Move Image|Move the image to this album");
    // The data value is what PhotoMoveClick receives: 1 for Move Here and 0 for Copy Here.
    PhotoMove->setData(1);
    PhotoCopy = item(FPhotoMenu, "PhotoCopy", "Copy Here", "Copy Image|Copy image to this album");
    PhotoCopy->setData(0);
    // Each lambda keeps its own action pointer and reads the data when triggered, so the value set
    // above decides move or copy.
    for (QAction* action : {PhotoMove, PhotoCopy})
        connect(action, &QAction::triggered, this, [this, action] { PhotoMoveClick(action->data().toInt()); });
}

void TMainForm::CreateToolBars() {
    // Every bar stays in the top area and can be reordered but not torn off. The object name lets
    // QMainWindow's saveState and restoreState identify it.
    auto makeBar = [this](const char* name, const QString& title) {
        auto* bar = new QToolBar(title, this);
        bar->setObjectName(QString::fromLatin1(name));
        bar->setAllowedAreas(Qt::TopToolBarArea);
        bar->setMovable(true);
        bar->setFloatable(false);
        addToolBar(Qt::TopToolBarArea, bar);
        return bar;
    };
    // The bars hold the same actions as the menus, so one enabled state governs both places.
    FileBar = makeBar("FileBar", "File Tools");
    FileBar->addAction(tbExit);
    FileBar->addSeparator();
    FileBar->addAction(A_NewAlbum);
    FileBar->addAction(A_NewImage);
    FileBar->addSeparator();
    FileBar->addAction(A_Scan);
    FileBar->addSeparator();
    FileBar->addAction(A_SaveAlbums);
    FileBar->addSeparator();
    FileBar->addAction(A_CreateCD);

    PositionBar = makeBar("PositionBar", "Image Sizing and Rotation");
    PositionBar->addAction(A_FitWidth);
    PositionBar->addAction(A_FitHeight);
    PositionBar->addAction(A_OriginalSize);
    PositionBar->addSeparator();
    PositionBar->addAction(A_Discard);

    ModifyBar = makeBar("ModifyBar", "Image Modification");
    ModifyBar->addAction(A_FlipH);
    ModifyBar->addAction(A_FlipV);
    ModifyBar->addSeparator();
    ModifyBar->addAction(A_RotateL);
    ModifyBar->addAction(A_RotateR);
    ModifyBar->addSeparator();
    // The value is limited to -1800 through 1800, and each change goes to udRotateClick. The label
    // next to it shows RotationText of an angle and starts at RotationText(0).
    udRotate = new TUpDown(ModifyBar);
    udRotate->setObjectName("udRotate");
    udRotate->setRange(-1800, 1800);
    SetHint(udRotate, "Rotate Image|Rotate by one degree");
    connect(udRotate, &TUpDown::valueChanged, this, &TMainForm::udRotateClick);
    ModifyBar->addWidget(udRotate);
    lblRotation = new QLabel(ModifyBar);
    lblRotation->setObjectName("lblRotation");
    // Room for the widest angle, so that the bar keeps its width while the angle changes.
    lblRotation->setMinimumWidth(lblRotation->fontMetrics().horizontalAdvance(RotationText(-1800)) + 4);
    lblRotation->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblRotation->setText(RotationText(0));
    ModifyBar->addWidget(lblRotation);
    // Apply Fine Rotation sits just after the angle control and its label.
    ModifyBar->addAction(A_ApplyRotation);
    ModifyBar->addSeparator();
    ModifyBar->addAction(A_Brightness);
    ModifyBar->addSeparator();
    ModifyBar->addAction(tbCrop);
    ModifyBar->addAction(A_ApplyCrop);
    ModifyBar->addSeparator();
    ModifyBar->addAction(A_SaveImage);
    ModifyBar->addSeparator();
    ModifyBar->addAction(A_Undo);
    ModifyBar->addAction(A_Redo);
}

// Builds the album panel on the left, stacked top to bottom as heading, search field, match count,
// tree and thumbnail, with the image view to its right in a splitter. The tree and image view
// callbacks are wired here.
void TMainForm::CreatePanels() {
    AlbumPanel = new QWidget;
    AlbumPanel->setObjectName("AlbumPanel");
    // The album panel can be resized only between 185 and 300 pixels wide. The image view takes
    // any remaining width.
    AlbumPanel->setMinimumWidth(185);
    AlbumPanel->setMaximumWidth(300);
    auto* albumLayout = new QVBoxLayout(AlbumPanel);
    albumLayout->setContentsMargins(0, 0, 0, 0);
    albumLayout->setSpacing(0);

    Panel4 = new QLabel("Albums:");
    Panel4->setObjectName("Panel4");
    Panel4->setFrameShape(QFrame::StyledPanel);
    albumLayout->addWidget(Panel4);

    // Created here but added to the layout only after the search widgets, so it sits below them.
    FAlbumTree = new TAlbumTree;
    FAlbumTree->setObjectName("FAlbumTree");
    SetHint(FAlbumTree, "Albums and photos|List of albums and photos");

    // The search field sits between the heading and the tree it filters: the tool bars have no
    // room left for it at the window's first size.
    edFind = new TFindField;
    edFind->setObjectName("edFind");
    edFind->setPlaceholderText("Find photos (Ctrl+F)");
    // Reached by Ctrl+F or a click: the window's first focus and its Tab order stay as they were.
    edFind->setFocusPolicy(Qt::ClickFocus);
    SetHint(edFind, "Find|Show only the albums and photos whose title, caption or notes hold every word typed");
    connect(edFind, &QLineEdit::textChanged, this, &TMainForm::FindTextChanged);
    connect(edFind, &TFindField::Escaped, this, [this] { FAlbumTree->setFocus(Qt::OtherFocusReason); });
    albumLayout->addWidget(edFind);
    lblFindCount = new QLabel;
    lblFindCount->setObjectName("lblFindCount");
    lblFindCount->setContentsMargins(4, 2, 4, 2);
    lblFindCount->hide();  // shown while a search is on
    albumLayout->addWidget(lblFindCount);
    // A stretch of 1 gives the tree all the panel's spare height. The heading, the search widgets
    // and the fixed-height thumbnail keep their own sizes.
    albumLayout->addWidget(FAlbumTree, 1);

    Panel3 = new QWidget;
    Panel3->setObjectName("Panel3");
    // A fixed 130-pixel height leaves room for the 120-pixel thumbnail view plus the layout's
    // margins.
    Panel3->setFixedHeight(130);
    auto* thumbLayout = new QVBoxLayout(Panel3);
    FThumbView = new TImgView32;
    FThumbView->setObjectName("FThumbView");
    FThumbView->setFixedSize(120, 120);
    FThumbView->setFrameShape(QFrame::NoFrame);
    FThumbView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FThumbView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    SetHint(FThumbView, "Double-click to display full image");
    thumbLayout->addWidget(FThumbView, 0, Qt::AlignCenter);
    albumLayout->addWidget(Panel3);

    FImgView = new TImgView32;
    FImgView->setObjectName("FImgView");
    SetHint(FImgView, "Ctrl-click to move image");
    connect(FImgView, &TImgView32::MouseDown, this, &TMainForm::FImgViewMouseDown);
    connect(FImgView, &TImgView32::MouseMove, this, &TMainForm::FImgViewMouseMove);
    connect(FImgView, &TImgView32::MouseUp, this, &TMainForm::FImgViewMouseUp);
    // Double-clicking the thumbnail shows the selected photo full size, the same as the tree
    // menu's Show Full Image.
    connect(FThumbView, &TImgView32::DoubleClicked, this, &TMainForm::ShowPhoto);

    // TAlbumTree reports drags and drops through these function members. Moves inside the tree and
    // drags from the image view go to FAlbumTreeDragOver and FAlbumTreeDragDrop. Dropped files go
    // to FTreeDropAccepts and FTreeDropDrop.
    FAlbumTree->AcceptDrop = [this](bool fromTree, QTreeWidgetItem* target) { return FAlbumTreeDragOver(fromTree, target); };
    FAlbumTree->Dropped = [this](bool fromTree, QTreeWidgetItem* target, QPoint at) { FAlbumTreeDragDrop(fromTree, target, at); };
    FAlbumTree->RightClicked = [this](QTreeWidgetItem* node, QPoint at) { FAlbumTreeMouseUp(node, at); };
    FAlbumTree->AcceptFiles = [this](const QStringList& files, QTreeWidgetItem* target, bool entering) {
        return FTreeDropAccepts(files, target, entering);
    };
    FAlbumTree->FilesDropped = [this](const QStringList& files, QTreeWidgetItem* target) { FTreeDropDrop(files, target); };
    // Drops on the image view are handled by TMainForm::eventFilter, which works only on this
    // viewport. The viewport must accept drops, or no drag events reach the filter.
    FImgView->viewport()->setAcceptDrops(true);
    FImgView->viewport()->installEventFilter(this);
    // Must come after FImgView exists, because the start text is a child of its viewport and puts
    // a layout on that viewport.
    CreateStartText();
    // FAlbumTreeClick ignores the clicked item and column that the signal carries; it works from
    // SelectedNode instead.
    connect(FAlbumTree, &QTreeWidget::itemClicked, this, &TMainForm::FAlbumTreeClick);
    connect(FAlbumTree, &QTreeWidget::itemDoubleClicked, this, &TMainForm::TreeEditClick);
    FAlbumTree->LabelEdited = [this](QTreeWidgetItem* node) { FAlbumTreeEdited(node); };
    // currentItemChanged supplies the new and the old current item, so one album icon is opened
    // and the previous one closed.
    connect(FAlbumTree, &QTreeWidget::currentItemChanged, this, &TMainForm::UpdateNodePictures);

    Splitter1 = new QSplitter(Qt::Horizontal);
    Splitter1->setObjectName("Splitter1");
    // Panels cannot be collapsed to nothing. Stretch factor 1 on the image view, at index 1, gives
    // it the extra width when the window grows.
    Splitter1->setHandleWidth(5);
    Splitter1->setChildrenCollapsible(false);
    Splitter1->addWidget(AlbumPanel);
    Splitter1->addWidget(FImgView);
    Splitter1->setStretchFactor(1, 1);
    setCentralWidget(Splitter1);
}

// Creates four status panels. FAlbumTreeClick writes the album or photo size to panel 1 and the
// photo's file name to panel 2.
void TMainForm::CreateStatusBar() {
    const int widths[4] = {150, 150, 200, 50};
    for (int i = 0; i < 4; ++i) {
        FStatusPanels[i] = new QLabel;
        FStatusPanels[i]->setObjectName(QStringLiteral("FStatusPanel%1").arg(i));
        FStatusPanels[i]->setMinimumWidth(widths[i]);
        // Only the last panel has stretch 1, so it takes the spare width. The first three keep at
        // least 150, 150 and 200 pixels.
        statusBar()->addWidget(FStatusPanels[i], i == 3 ? 1 : 0);
    }
    statusBar()->setObjectName("FStatusBar");
    statusBar()->setSizeGripEnabled(true);
}
