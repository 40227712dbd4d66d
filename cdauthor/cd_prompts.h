// Every modal question of the CD window goes through TCDPrompts, so that tests can answer
// them from a script. TCDDialogPrompts shows the real dialogs.
#pragma once

#include <QString>

#include <functional>

class QWidget;

class TCDPrompts {
public:
    virtual ~TCDPrompts() = default;
    // A message dialog without icon with OK and Cancel; true for OK.
    virtual bool AskOkCancel(QWidget* parent, const QString& caption, const QString& text) = 0;
    // A message dialog without icon with only OK.
    virtual void ShowMessage(QWidget* parent, const QString& caption, const QString& text) = 0;
    // The standard error box.
    virtual void ShowError(QWidget* parent, const QString& text) = 0;
    // "Write Several Discs": the plan of a set of discs; the set is written, or (when
    // `oneImageToo`) one image file larger than the disc, or nothing.
    enum TSpanChoice { scCancel, scWriteSet, scOneImage };
    virtual TSpanChoice AskSpan(QWidget* parent, const QString& planText, int discs, bool oneImageToo) = 0;
    // "Set CD-R Size"; true on OK with the size typed, in megabytes.
    virtual bool AskCDSize(QWidget* parent, const QString& helpFile, int& megabytes) = 0;
    // Why a chosen image file cannot be taken; empty when it can.
    using TTargetCheck = std::function<QString(const QString& file)>;
    // The save dialog for the image file; an empty path when cancelled. A file that `check`
    // refuses is not taken: the dialog says why and asks again.
    virtual QString SaveIsoFile(QWidget* parent, const TTargetCheck& check) = 0;
    // "Folder or USB Stick": the drive or folder the albums' folder goes into; empty when
    // cancelled.
    virtual QString ChooseExportPlace(QWidget* parent) = 0;
    // The save dialog for a zip file, as SaveIsoFile.
    virtual QString SaveZipFile(QWidget* parent, const TTargetCheck& check) = 0;
};

class TCDDialogPrompts : public TCDPrompts {
public:
    bool AskOkCancel(QWidget* parent, const QString& caption, const QString& text) override;
    void ShowMessage(QWidget* parent, const QString& caption, const QString& text) override;
    void ShowError(QWidget* parent, const QString& text) override;
    TSpanChoice AskSpan(QWidget* parent, const QString& planText, int discs, bool oneImageToo) override;
    bool AskCDSize(QWidget* parent, const QString& helpFile, int& megabytes) override;
    QString SaveIsoFile(QWidget* parent, const TTargetCheck& check) override;
    QString ChooseExportPlace(QWidget* parent) override;
    QString SaveZipFile(QWidget* parent, const TTargetCheck& check) override;
};

// The save dialog's file type and default extension.
inline constexpr const char* kIsoFileFilter = "CD Image (ISO) files (*.iso)";
inline constexpr const char* kIsoDefaultSuffix = "iso";
inline constexpr const char* kZipFileFilter = "Zip files (*.zip)";
inline constexpr const char* kZipDefaultSuffix = "zip";
