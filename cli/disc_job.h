// What every job of fotolark-disc shares: the albums and content the options name, the
// burner's settings, a job run to its end with its progress and Ctrl-C, and what is reported
// and recorded afterwards.
#pragma once

#include "disc_content.h"
#include "disc_options.h"

#include <csignal>
#include <functional>
#include <string>

// Set by Ctrl-C (SIGINT) and SIGTERM once CatchStopSignals has run.
extern volatile std::sig_atomic_t StopSignal;
void CatchStopSignals();

// The disc the options ask for; the albums it names are kept in `albums`. False with a reason.
bool ContentFor(const TDiscOptions& options, TAlbumList& albums, TDiscContent& content,
                std::string& error);

// The component's configuration for album discs, the read-back and --verbose's traces.
void SetUpBurner(TMCDBurner& burner, const TDiscOptions& options);

// Starts a job with `start` and waits for its end, passing Ctrl-C on as an abort; the job's
// error text. `label` heads the progress line.
std::string RunJobToEnd(TMCDBurner& burner, const std::string& label,
                        const std::function<void()>& start);

// A disc or image written whole joins the record of discs (a failure to record it is told).
void RecordDisc(const TMCDBurner& burner, const TDiscContent& content, bool toDrive);

// Every file the tree left off the disc: one line each and the count.
void ReportLeftOut(const TMCDBurner& burner);
