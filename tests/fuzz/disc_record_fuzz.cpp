// libFuzzer entry: any bytes given to the reader of the record of discs must neither crash nor
// over-allocate, and every disc read must write back and read again to the same disc.
#include "disc_record.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const TDiscRecord record =
        ParseDiscRecord(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const TRecordedDisc& disc : record.Discs) {
        const TDiscRecord again = ParseDiscRecord(DiscRecordBlock(disc));
        if (again.DamagedLines != 0 || again.Discs.size() != 1 || !RecordHolds(again, disc) ||
            again.Discs[0].Date != disc.Date)
            std::abort();
    }
    return 0;
}
