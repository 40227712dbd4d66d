#include "span_fit.h"

#include <algorithm>

namespace {

// The most sectors by which a disc of the plan, laid out as it will be written, exceeds
// `discSectors` (0 when every disc fits), or -1 with `error` when a disc cannot be built.
int64_t LargestOverflow(TMCDBurner& burner, const TDiscContent& whole, const TSpanPlan& plan,
                        int64_t discSectors, std::string& error) {
    int64_t over = 0;
    for (size_t d = 0; d < plan.Discs.size(); ++d) {
        TAlbumList parts;
        const TDiscContent content = PlannedDiscContent(whole, plan, d, parts);
        TDiscTempFiles temp;
        if (!temp.Create()) {
            error = "Can't create a folder in " + TDiscTempFiles::SystemTempFolder();
            return -1;
        }
        if (!BuildDiscContent(burner, content, temp, error)) {
            EndDiscJob(burner, temp);
            return -1;
        }
        burner.PrepareImage(true);
        over = std::max(over, burner.ImageBlocks() - discSectors);
        EndDiscJob(burner, temp);
    }
    return over;
}

} // namespace

bool PlanThatFits(TMCDBurner& burner, const TDiscContent& content, int64_t discSectors,
                  int64_t viewerBytes, TSpanPlan& plan, std::string& error) {
    // Laying the discs out reports no file; the jobs do.
    const TAddFileEvent addFile = burner.OnAddFile;
    burner.OnAddFile = nullptr;
    TSpanCosts costs = SpanCostsFor(discSectors, viewerBytes, content.WebPages);
    bool fits = false;
    for (int attempt = 0; attempt < 4 && !fits; ++attempt) {
        plan = PlanDiscs(content.Albums, costs);
        if (!plan.Error.empty()) {
            error = plan.Error;
            break;
        }
        const int64_t over = LargestOverflow(burner, content, plan, discSectors, error);
        if (over < 0) break;
        fits = over == 0;
        costs.FixedSectors += over + discSectors / 200;
        if (!fits && attempt == 3)
            error = "The albums could not be planned onto discs of that size.";
    }
    burner.OnAddFile = addFile;
    return fits;
}
