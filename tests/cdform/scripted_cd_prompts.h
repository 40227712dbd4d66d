// Answers the CD window's questions from a script and remembers what was asked.
#pragma once

#include "cd_prompts.h"

#include <QStringList>

#include <deque>
#include <functional>
#include <optional>

class TScriptedCDPrompts : public TCDPrompts {
public:
    std::deque<bool> OkAnswers;    // AskOkCancel answers in order; an empty script answers Cancel
    std::deque<TSpanChoice> SpanAnswers;  // answers to the plan of a set of discs; none: Cancel
    std::optional<int> CDSize;     // the size typed in "Set CD-R Size"; none cancels
    QString IsoFile;               // the file chosen in the save dialog; empty cancels
    QString ExportPlace;           // the drive or folder chosen for a folder job; empty cancels
    QString ZipFile;               // the file chosen in the zip save dialog; empty cancels
    std::function<void()> OnSave;  // runs when the save dialog opens
    std::function<void()> OnAsk;   // runs when an OK/Cancel question opens

    QStringList Asked;  // captions of the questions and messages, "Set CD-R Size" and "Save"
    QStringList Texts;  // their texts
    QStringList Errors;

    bool AskOkCancel(QWidget*, const QString& caption, const QString& text) override {
        Asked << caption;
        Texts << text;
        if (OnAsk) OnAsk();
        if (OkAnswers.empty()) return false;
        const bool ok = OkAnswers.front();
        OkAnswers.pop_front();
        return ok;
    }
    void ShowMessage(QWidget*, const QString& caption, const QString& text) override {
        Asked << caption;
        Texts << text;
    }
    void ShowError(QWidget*, const QString& text) override { Errors << text; }
    TSpanChoice AskSpan(QWidget*, const QString& planText, int, bool oneImageToo) override {
        Asked << "Write Several Discs";
        Texts << planText;
        SpanOneImageOffered = oneImageToo;
        if (SpanAnswers.empty()) return scCancel;
        const TSpanChoice choice = SpanAnswers.front();
        SpanAnswers.pop_front();
        return choice;
    }
    bool SpanOneImageOffered = false;
    bool AskCDSize(QWidget*, const QString&, int& megabytes) override {
        Asked << "Set CD-R Size";
        if (!CDSize) return false;
        megabytes = *CDSize;
        return true;
    }
    // A file the check refuses is answered as a user would after the refusal: by cancelling.
    QString SaveIsoFile(QWidget*, const TTargetCheck& check) override {
        Asked << "Save";
        if (OnSave) OnSave();
        return Checked(IsoFile, check);
    }
    QString ChooseExportPlace(QWidget*) override {
        Asked << "Folder or USB Stick";
        return ExportPlace;
    }
    QString SaveZipFile(QWidget*, const TTargetCheck& check) override {
        Asked << "Save Zip";
        return Checked(ZipFile, check);
    }

private:
    QString Checked(const QString& file, const TTargetCheck& check) {
        const QString refusal = file.isEmpty() ? QString() : check(file);
        if (refusal.isEmpty()) return file;
        Errors << refusal;
        return {};
    }
};
