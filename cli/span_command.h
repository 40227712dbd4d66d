// fotolark-disc --iso NAME.iso --span SIZE: albums larger than one disc spread over a numbered
// set of image files, each complete on its own.
#pragma once

#include "disc_options.h"

int RunSpanJob(const TDiscOptions& options);
