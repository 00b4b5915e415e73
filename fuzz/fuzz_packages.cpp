// Fuzz target: any bytes as a package and as a BIF data file. The package is read in memory
// (its index, the one resource Open takes without asking, every resource that is a structure)
// and from a file (index, listing, the resource Open takes); the BIF is opened from the same
// file and its first resources read. Refusals are results or the file readers' EStreamError;
// anything else, a crash or a sanitizer report, is a finding.
#include "documents/Class_NwnPackageData.h"
#include "structures/Header_Packages.h"
#include "resources/Class_BifFile.h"
#include "structures/Header_Files.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// One file per fuzzing process, written anew for each input and removed at exit.
struct TScratch {
    std::string Name = "/tmp/vesk-fuzz-packages-" + std::to_string(::getpid());
    ~TScratch() { std::remove(Name.c_str()); }
};

const std::string& ScratchFile() {
    static const TScratch scratch;
    return scratch.Name;
}

bool WriteScratch(const std::uint8_t* data, std::size_t size) {
    std::FILE* f = std::fopen(ScratchFile().c_str(), "wb");
    if (!f) return false;
    const bool whole = size == 0 || std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && whole;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vesk;
    const std::vector<std::uint8_t> bytes(data, data + size);

    TMemoryStream stream = TMemoryStream::View(bytes);
    TPackageIndex index;
    if (ReadPackageIndex(stream, index) == ResultSucceeded) {
        std::size_t n = 0;
        for (const TPackageKey& key : index.Keys) {
            if (++n > 64) break;
            (void)KeyDisplayName(key);
            // ReadPackageIndex placed every resource inside the stream.
            if (key.Offset < 0 || key.Size < 0 || key.Offset + key.Size > stream.Size())
                __builtin_trap();
            TMemoryStream resource = TMemoryStream::View(stream.View().subspan(
                static_cast<std::size_t>(key.Offset), static_cast<std::size_t>(key.Size)));
            if (!IsItpKind(DetectFileKind(resource))) continue;
            TNwnData structure;
            (void)structure.LoadStructure(&resource);
        }
    }
    TNwnData fromMemory;
    TNwnPackageData fromMemoryFile(
        fromMemory); // no interface: a package of several resources is cancelled
    (void)fromMemoryFile.LoadFromStream(stream);

    if (!WriteScratch(data, size)) return 0;
    try {
        const TFileReader file(ScratchFile());
        TPackageIndex fileIndex;
        (void)ReadPackageIndex(file, fileIndex);
        TMODHeader header;
        std::vector<char> listing;
        (void)ReadPackageRecords(file, header, [&](const TPackageRecords& records) {
            listing.resize(records.Count * ListingLineMax);
            (void)FormatPackageListing(records, listing.data());
        });
        TNwnData fromFile;
        TNwnPackageData fromFileFile(fromFile);
        if (IsPackageKind(DetectFileKindOf(file))) (void)fromFileFile.LoadFromPackageFile(file);
    } catch (const EStreamError&) {
        // a resource the lists place outside the file, read from it: the reader's refusal
    }

    TBifFile bif;
    if (bif.Open(ScratchFile())) {
        std::vector<std::uint8_t> out;
        for (std::uint32_t i = 0; i < bif.Count() && i < 64; ++i)
            for (const std::uint16_t type : {std::uint16_t(2015), std::uint16_t(2017)})
                (void)bif.Read(i, type, out);
        (void)bif.Read(bif.Count(), 2015, out);
    }
    return 0;
}
