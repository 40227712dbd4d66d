// fotolark-disc --folder and --zip: the disc's content written into a folder or a zip file.
#pragma once

#include "disc_content.h"
#include "disc_options.h"

#include <csignal>

// Writes the disc tree, already built for `content`, to the target the options name, and
// reports on stderr. `stop` becomes non-zero on Ctrl-C, which aborts the job. The exit status.
int RunExport(const TDiscOptions& options, const TDiscContent& content,
              volatile std::sig_atomic_t& stop);
