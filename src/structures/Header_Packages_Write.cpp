// Packages rebuilt around one resource: the old package's head, the new header and lists, and
// the streaming of every resource into the new file.
#include "structures/Header_Packages.h"

#include <algorithm>
#include <climits>
#include <ctime>

namespace vesk {

namespace {

constexpr int ReservedWords = 29;

// Text cut to Width bytes or padded with Pad up to Width.
std::string Fit(std::string_view text, std::size_t width, char pad) {
    std::string out(text.substr(0, width));
    out.resize(width, pad);
    return out;
}

void TodaysBuildDate(std::int32_t& year, std::int32_t& day) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    year = local.tm_year; // years since 1900
    day = local.tm_yday;  // 1 January is 0
}

// The extension of the file's own name (not of a folder), up to four characters.
std::string PackageTypeFromName(const std::string& fileName) {
    std::size_t slash = fileName.find_last_of("\\/");
    std::size_t base = slash == std::string::npos ? 0 : slash + 1;
    std::size_t dot = fileName.find_last_of('.');
    if (dot == std::string::npos || dot < base) return {};
    return UpperCase(fileName.substr(dot + 1, 4));
}

// The sizes of the new package's resources, in key order: the written resource at the
// slot's place, every other one as the old package holds it.
std::vector<std::int64_t> NewSizes(const TPackageSource& old, const TPackageSlot& slot,
                                   std::int64_t resourceSize) {
    const std::int64_t count =
        static_cast<std::int64_t>(old.Index.Keys.size()) + (slot.Replace ? 0 : 1);
    std::vector<std::int64_t> sizes(static_cast<std::size_t>(count));
    for (std::int64_t i = 0; i < count; ++i)
        sizes[static_cast<std::size_t>(i)] =
            i == slot.At ? resourceSize : old.Index.Keys[static_cast<std::size_t>(i)].Size;
    return sizes;
}

// Header, description strings, key list and resource list: small, built in memory. The
// blocks follow one another; a replaced resource keeps its stored name.
TMemoryStream BuildHead(const TPackageSource& old, const TPackageSlot& slot,
                        const std::vector<std::int64_t>& sizes) {
    const TMODHeader& h = old.Index.Header;
    const auto count = static_cast<std::int64_t>(sizes.size());
    const std::int64_t keyList = PackageHeaderSize + std::int64_t(h.LocalizedStringSize);
    const std::int64_t resourceList = keyList + PackageKeySize * count;
    TMemoryStream head;
    head.Reserve(static_cast<std::size_t>(resourceList + PackageResourceSize * count));
    std::int32_t year, day;
    TodaysBuildDate(year, day);
    head.WriteText(Fit(h.Signature, 4, ' '));
    head.WriteText(Fit(h.Version, 4, ' '));
    head.WriteInt32(h.LanguageCount);
    head.WriteInt32(h.LocalizedStringSize);
    head.WriteInt32(static_cast<std::int32_t>(count));
    head.WriteInt32(PackageHeaderSize);
    head.WriteInt32(static_cast<std::int32_t>(keyList));
    head.WriteInt32(static_cast<std::int32_t>(resourceList));
    head.WriteInt32(year);
    head.WriteInt32(day);
    head.WriteInt32(h.DescriptionStrRef);
    for (int i = 0; i < ReservedWords; ++i)
        head.WriteInt32(0);
    head.Write(old.Head.Data() + h.LocalizedStringOffset,
               static_cast<std::size_t>(h.LocalizedStringSize));
    for (std::int64_t j = 0; j < count; ++j) {
        if (j == slot.At) {
            const std::string& name =
                slot.Replace ? old.Index.Keys[static_cast<std::size_t>(j)].Name : slot.ResName;
            head.WriteText(Fit(name, 16, '\0'));
            head.WriteInt32(static_cast<std::int32_t>(j));
            head.WriteInt32(slot.ResType);
        } else {
            const TPackageKey& k = old.Index.Keys[static_cast<std::size_t>(j)];
            head.WriteText(Fit(k.Name, 16, '\0'));
            head.WriteInt32(k.ResId);
            head.WriteInt32(k.Type);
        }
    }
    std::int64_t offset = resourceList + PackageResourceSize * count;
    for (const std::int64_t size : sizes) {
        head.WriteInt32(static_cast<std::int32_t>(offset));
        head.WriteInt32(static_cast<std::int32_t>(size));
        offset += size;
    }
    return head;
}

// Resources are taken by their own offset and size, whatever order the old file keeps them
// in, and streamed into the temporary file; the old file is replaced only at the end.
// Neighbours that lie back to back in the old file go in one copy.
void StreamPackage(const std::string& fileName, const TPackageSource& old, const TPackageSlot& slot,
                   const TMemoryStream& head, std::span<const std::uint8_t> resource,
                   std::int64_t count) {
    TAtomicFileWriter out(fileName);
    out.ExpectUnchanged(old.Stamp);
    out.Write(head.View());
    std::int64_t runStart = 0, runSize = 0;
    auto flush = [&] {
        if (runSize > 0) out.CopyFrom(*old.Source, runStart, runSize);
        runSize = 0;
    };
    for (std::int64_t j = 0; j < count; ++j) {
        if (j == slot.At) {
            flush();
            out.Write(resource);
            continue;
        }
        const TPackageKey& k = old.Index.Keys[static_cast<std::size_t>(j)];
        if (runSize > 0 && k.Offset != runStart + runSize) flush();
        if (runSize == 0) runStart = k.Offset;
        runSize += k.Size;
    }
    flush();
    out.Commit();
}

} // namespace

TResult ReadPackageSource(const std::string& fileName, TPackageSource& old,
                          std::string& why) noexcept {
    return FileStep(why, [&] {
        old.Exists = FileExists(fileName);
        if (!old.Exists) return ResultSucceeded;
        // Only the header and the lists are read; the resources are copied from the file
        // straight into the new one, each by its own offset and size.
        old.Source = std::make_unique<TFileReader>(fileName);
        old.Stamp = old.Source->Stamp();
        const std::int64_t size = old.Source->Size();
        // The kind needs the first 160 bytes only: a package of unknown signature is told by
        // its reserved words, which also hold the words of the layout test.
        std::int64_t extent = std::min<std::int64_t>(size, PackageHeaderSize);
        TMemoryStream head(old.Source->ReadAt(0, static_cast<std::size_t>(extent)));
        if (!IsPackageKind(DetectFileKind(head, size))) return ResultUnknownFormat;
        TMODHeader h;
        ReadPackageHeader(head, h);
        auto reach = [&](std::int64_t offset, std::int64_t length) {
            if (offset >= 0 && length >= 0 && offset + length <= size)
                extent = std::max(extent, offset + length);
        };
        reach(h.LocalizedStringOffset, h.LocalizedStringSize);
        if (h.EntryCount >= 0) {
            reach(h.KeyListOffset, std::int64_t(PackageKeySize) * h.EntryCount);
            reach(h.ResourceListOffset, std::int64_t(PackageResourceSize) * h.EntryCount);
        }
        old.Head = TMemoryStream(old.Source->ReadAt(0, static_cast<std::size_t>(extent)));
        return ReadPackageIndexIn(old.Head, old.Index, true, size);
    });
}

bool FindPackageSlot(const TPackageSource& package, TPackageSlot& slot) {
    const std::vector<TPackageKey>& keys = package.Index.Keys;
    slot.At = static_cast<std::int64_t>(keys.size());
    slot.Replace = false;
    // A second key that differs only in case would never be found by the game.
    for (std::size_t i = 0; i < keys.size(); ++i)
        if (SameText(KeyDisplayName(keys[i]), slot.ResName) && keys[i].Type == slot.ResType) {
            slot.ResName = KeyDisplayName(keys[i]); // the stored name stays
            slot.At = static_cast<std::int64_t>(i);
            slot.Replace = true;
            return true;
        }
    return false;
}

TResult StartPackage(const std::string& fileName, const std::string& description,
                     TPackageSource& package) {
    package.Head.Clear();
    WritePackageHeader(package.Head, Fit(PackageTypeFromName(fileName), 4, ' ') + PackageVersion,
                       -1, description);
    return ReadPackageIndexIn(package.Head, package.Index, true, package.Head.Size());
}

TResult WritePackage(const std::string& fileName, const TPackageSource& package,
                     const TPackageSlot& slot, std::span<const std::uint8_t> resource,
                     std::string& why) noexcept {
    return FileStep(why, [&] {
        const std::vector<std::int64_t> sizes =
            NewSizes(package, slot, static_cast<std::int64_t>(resource.size()));
        const auto count = static_cast<std::int64_t>(sizes.size());
        std::int64_t total = PackageHeaderSize + package.Index.Header.LocalizedStringSize +
                             (PackageKeySize + PackageResourceSize) * count;
        for (const std::int64_t size : sizes)
            total += size;
        if (total > INT32_MAX) {
            why = "\"" + fileName + "\" would grow past the 2 GiB a package can hold; nothing " +
                  "was written.";
            return ResultFileError;
        }
        const TMemoryStream head = BuildHead(package, slot, sizes);
        StreamPackage(fileName, package, slot, head, resource, count);
        return ResultSucceeded;
    });
}

void WritePackageHeader(TMemoryStream& stream, const std::string& typeAndVersion,
                        std::int32_t descriptionStrRef, const std::string& description) {
    const auto n = static_cast<std::int32_t>(description.size());
    std::int32_t year, day;
    TodaysBuildDate(year, day);
    stream.WriteText(Fit(typeAndVersion, 8, ' '));
    stream.WriteInt32(1);     // language count
    stream.WriteInt32(n + 8); // localised-string size
    stream.WriteInt32(0);     // entry count
    stream.WriteInt32(PackageHeaderSize);
    stream.WriteInt32(n + 168); // key list
    stream.WriteInt32(n + 168); // resource list
    stream.WriteInt32(year);
    stream.WriteInt32(day);
    stream.WriteInt32(descriptionStrRef);
    for (int i = 0; i < ReservedWords; ++i)
        stream.WriteInt32(0);
    stream.WriteInt32(0); // language 0
    stream.WriteInt32(n);
    stream.WriteText(description);
}

} // namespace vesk
