// fotolark-disc --not-on-disc: the photos that no disc of the record of discs holds yet.
#pragma once

#include "disc_options.h"

int RunNotOnDisc(const TDiscOptions& options);
