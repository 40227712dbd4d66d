// A plan of discs made sure: every disc laid out as it will be written before the first one is,
// so that the set never holds a disc larger than the medium.
#pragma once

#include "disc_content.h"
#include "span_plan.h"

#include <cstdint>
#include <string>

// Plans `content`'s albums onto discs of `discSectors` and lays every disc out with `burner`
// (whose tree must be empty, and is left empty); an estimate that fell short is planned again
// with that much less room on each disc. False with a sentence in `error`.
bool PlanThatFits(TMCDBurner& burner, const TDiscContent& content, int64_t discSectors,
                  int64_t viewerBytes, TSpanPlan& plan, std::string& error);
