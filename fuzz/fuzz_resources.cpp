// Fuzz target: any bytes as a talk table, a resource index and a 2DA table. Whatever opens is
// then read everywhere: every string, every key found again by its name, every cell.
#include "resources/Class_KeyIndex.h"
#include "resources/Class_TalkTable.h"
#include "resources/Class_TwoDA.h"

#include <cstdint>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vesk;
    std::vector<std::uint8_t> bytes(data, data + size);

    TTalkTable tlk;
    if (tlk.OpenBytes(bytes)) {
        for (std::uint32_t n = 0; n < tlk.Count() && n < 4096; ++n) {
            (void)ToCodePage(tlk.Text(n));
            (void)tlk.SoundResRef(n);
        }
        (void)tlk.Text(tlk.Count());
    }

    TKeyIndex key;
    if (key.OpenBytes(bytes)) {
        for (const TKeyEntry& e : key.Entries()) {
            if (key.Find(e.ResRef, e.Type) == nullptr) __builtin_trap();
            (void)TKeyIndex::BifPath(key.Bifs().at(e.Bif()));
        }
    }

    TTwoDA table;
    if (table.Parse(std::string_view(reinterpret_cast<const char*>(data), size))) {
        for (int r = 0; r <= table.RowCount(); ++r)
            for (int c = -1; c <= static_cast<int>(table.Columns().size()); ++c)
                (void)table.Cell(r, c);
        if (!table.Columns().empty()) (void)table.Int(0, table.Columns()[0]);
    }
    return 0;
}
