// The CD window's set of discs: a layout larger than the disc is planned onto several discs,
// shown before anything is written, and written one disc after another.
#include "cd_form.h"

#include "cd_form_lists.h"
#include "cd_form_widgets.h"
#include "display_text.h"
#include "span_fit.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>

namespace {

QString PlanText(const TSpanPlan& plan) {
    const QString count = QString::number(plan.Discs.size());
    QString text =
        "The albums do not fit on one disc. They can be written to " + count + " discs:\n";
    for (size_t d = 0; d < plan.Discs.size(); ++d) {
        text += "\nDisc " + QString::number(d + 1) + " of " + count + ":";
        for (size_t a = 0; a < plan.Discs[d].Albums.size(); ++a)
            text += (a ? ", " : " ") + ToDisplay(PlannedAlbumTitle(plan.Discs[d].Albums[a]));
    }
    return text + "\n\nThey are written one disc after another.";
}

} // namespace

bool TCDForm::LayoutExceedsDisc() const {
    return Capacity > 0 && UsedSectors() > Capacity;
}

void TCDForm::StartSpanJob() {
    const TDiscContent whole = LayoutContent();
    FJobRunning = true;
    SetBusy(true);
    SetMessage("Planning the discs...");
    TSpanPlan plan;
    std::string error;
    const int64_t viewerBytes = QFileInfo(QString::fromStdString(ViewerPath)).size();
    // Every disc is laid out once to be sure it fits, beside the window's thread.
    const bool planned =
        WaitAside([&] { return PlanThatFits(FBurner, whole, Capacity, viewerBytes, plan, error); });
    RefuseStart();
    SetMessage("");
    if (!planned) {
        FPrompts->ShowMessage(this, "Layout Error", QString::fromStdString(error));
        return;
    }
    // An image file may also be made larger than the disc, as ever.
    const bool toFile = cxISOFile->isChecked();
    const TCDPrompts::TSpanChoice choice =
        FPrompts->AskSpan(this, PlanText(plan), static_cast<int>(plan.Discs.size()), toFile);
    if (choice == TCDPrompts::scOneImage) return WriteOneImage();
    if (choice != TCDPrompts::scWriteSet) return;
    auto set = std::make_unique<TSpanSet>();
    if (toFile) {
        const QString file = FPrompts->SaveIsoFile(this, [&](const QString& target) {
            for (size_t n = 1; n <= plan.Discs.size(); ++n) {
                const std::string refusal = ImageTargetRefusal(
                    SpannedImageName(target.toStdString(), static_cast<int>(n)), whole);
                if (!refusal.empty()) return QString::fromStdString(refusal);
            }
            return QString();
        });
        if (file.isEmpty()) return;
        set->IsoFile = file.toStdString();
    }
    set->Plan = std::move(plan);
    set->Whole = whole;
    FSpan = std::move(set);
    StartSpanDisc();
}

void TCDForm::StartSpanDisc() {
    TSpanSet& set = *FSpan;
    const int number = static_cast<int>(set.Next + 1);
    const int count = static_cast<int>(set.Plan.Discs.size());
    const bool toFile = cxISOFile->isChecked();
    // The disc before has been ejected: the next blank one is asked for, and the tray closed.
    if (!toFile && number > 1) {
        if (!FPrompts->AskOkCancel(
                this, "Insert Blank CD",
                QString("Please place a blank disc for disc %1 of %2 into drive %3.")
                    .arg(number)
                    .arg(count)
                    .arg(QString::fromStdString(TPrefs().CDWriter)))) {
            SetMessage(QString("Discs 1 to %1 of %2 were written; the others were not.")
                           .arg(number - 1)
                           .arg(count));
            FSpan.reset();
            SetBusy(false);
            return;
        }
        FBurner.LoadEject(false);
    }
    set.Parts.clear();
    const TDiscContent disc = PlannedDiscContent(set.Whole, set.Plan, set.Next, set.Parts);
    if (toFile) FBurner.ISOFileName = SpannedImageName(set.IsoFile, number);
    ++set.Next;
    RunDiscJob(disc, SpanVolumeId(Title(), number, count));
}

void TCDForm::ContinueSpan(bool written) {
    const size_t count = FSpan->Plan.Discs.size();
    const size_t done = FSpan->Next;
    if (!written) {
        // The discs before are complete; the message of this one's end stays, with its number.
        SetMessage(FMessage + QString(" (disc %1 of %2)").arg(done).arg(count));
        FSpan.reset();
        return;
    }
    if (done < count) {
        SetBusy(true); // until the next disc's job: the set is not over
        SetMessage(QString("Disc %1 of %2 created.").arg(done).arg(count));
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (FSpan) StartSpanDisc();
            },
            Qt::QueuedConnection);
        return;
    }
    SetMessage(QString("%1 discs created.").arg(count));
    FSpan.reset();
}
