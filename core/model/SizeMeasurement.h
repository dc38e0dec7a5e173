#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/base/OutOfLine.h"
#include "core/base/OutOfLineOrDefault.h"
#include "core/model/ByteCount.h"
#include "core/model/Json.h"
#include "core/model/SizeBasis.h"

namespace qm {

// The size of one item: what a walk counted, what a tool reported, what was counted before a walk
// was given up on, or nothing. Measurements that share hard-linked files are added up with
// uniqueBytesSharing() so that such a file counts once.
struct SizeMeasurement {
    // The multiply-linked files a measurement counted, so later measurements can leave them out.
    struct LinkedFiles {
        // How many of a file's links the measurement met, of all it has.
        struct Links {
            std::uint32_t inside = 0;
            std::uint32_t total = 0;
            bool operator==(const Links&) const = default;
        };
        std::int64_t device = 0;                         // the measured item's volume
        std::map<std::uint64_t, std::uint64_t> bytes{};  // inode -> allocated bytes counted for it
        // Of those, by inode, the files with links outside the measured item (a pnpm project's
        // files, linked from its store): removing the item alone leaves their data on disk. None
        // when every file's links all lie inside.
        std::optional<std::map<std::uint64_t, Links>> outside{};
        bool operator==(const LinkedFiles&) const = default;
    };
    // One file on one volume, while measurements are added up.
    struct File {
        std::int64_t device = 0;
        std::uint64_t inode = 0;
        bool operator==(const File&) const = default;
    };

    // The counts most walks leave at zero and the linked files few meet, kept out of line; none
    // kept reads as all zero and no linked files.
    struct RareCounts {
        std::int64_t datalessCount = 0;
        ByteCount datalessLogical{};
        std::int64_t hardLinkDuplicatesSkipped = 0;
        std::int64_t crossDeviceSkipped = 0;
        std::int64_t deniedCount = 0;
        OutOfLine<LinkedFiles> linkedFiles{};  // present only when there was at least one
        bool operator==(const RareCounts&) const = default;
    };

    std::optional<ByteCount> logical{};    // file lengths of the counted non-folder entries
    std::optional<ByteCount> allocated{};  // bytes on disk, folders included, cloud-only files not
    std::int64_t fileCount = 0;            // a file with several links once
    std::int64_t directoryCount = 0;       // the measured folder itself included
    SizeBasis basis = SizeBasis::unavailable;

    const RareCounts& rareCounts() const { return rareCountsBlock.get(); }
    // The counts to change, made on the first change and copied first while others share them.
    RareCounts& editRareCounts() { return rareCountsBlock.edit(); }
    const std::int64_t& datalessCount() const { return rareCounts().datalessCount; }
    const ByteCount& datalessLogical() const { return rareCounts().datalessLogical; }
    const std::int64_t& hardLinkDuplicatesSkipped() const { return rareCounts().hardLinkDuplicatesSkipped; }
    const std::int64_t& crossDeviceSkipped() const { return rareCounts().crossDeviceSkipped; }
    const std::int64_t& deniedCount() const { return rareCounts().deniedCount; }
    const OutOfLine<LinkedFiles>& linkedFiles() const { return rareCounts().linkedFiles; }

    // No totals, no counts, basis unavailable.
    static SizeMeasurement unavailable();
    // Totals stated by a tool (negative values count as 0), basis reportedByTool.
    static SizeMeasurement reportedByTool(std::optional<std::int64_t> logical, std::optional<std::int64_t> allocated);

    // allocated if present, else logical, else none.
    std::optional<ByteCount> preferredBytes() const;
    bool isComplete() const { return basis == SizeBasis::measured || basis == SizeBasis::reportedByTool; }
    // The decimal text of preferredBytes(), "≥ " in front for a partial size, "—" without one.
    std::string displayText() const;

    // One count per measurement, in order: its allocated (else logical) total, less the bytes of
    // linked files that `seen` already holds. Files of measurements with an allocated total are
    // added to `seen`, so the first measurement that holds a linked file keeps its bytes.
    static std::vector<ByteCount> uniqueBytesSharing(const std::vector<SizeMeasurement>& measurements,
                                                     std::unordered_set<File>& seen);
    // uniqueBytesSharing() with a fresh set.
    static std::vector<ByteCount> uniqueBytes(const std::vector<SizeMeasurement>& measurements);
    // The count uniqueBytesSharing() gives one measurement of these totals and linked files (none
    // when null), for callers that hold them elsewhere than in a SizeMeasurement.
    static ByteCount uniqueCount(std::optional<ByteCount> allocatedTotal, std::optional<ByteCount> logicalTotal,
                                 const LinkedFiles* linked, std::unordered_set<File>& seen);

    // Counts kept out of line equal the same counts kept in none.
    bool operator==(const SizeMeasurement& other) const;

    // Read through rareCounts() and changed through editRareCounts(); public only so that the
    // measurement stays an aggregate a source may build with designated initializers.
    OutOfLineOrDefault<RareCounts> rareCountsBlock{};
};
QM_JSON_RECORD(SizeMeasurement::LinkedFiles::Links, inside, total)
QM_JSON_RECORD(SizeMeasurement::LinkedFiles, device, bytes, outside)

namespace detail {

// A field of the rare counts, read as zero where none are kept and kept only when it is not zero.
template <class M, M SizeMeasurement::RareCounts::*member>
json::AccessorField<SizeMeasurement, M> rareCountField(std::string_view key) {
    return json::blockField<SizeMeasurement, SizeMeasurement::RareCounts, M, &SizeMeasurement::rareCounts,
                            &SizeMeasurement::editRareCounts, member>(key);
}

}  // namespace detail

template <std::same_as<SizeMeasurement> QmJsonType>
auto qmJsonFields(std::type_identity<QmJsonType>) {
    using Size = SizeMeasurement;
    using Counts = SizeMeasurement::RareCounts;
    return std::make_tuple(
        QM_JSON_FIELD(Size, logical), QM_JSON_FIELD(Size, allocated), QM_JSON_FIELD(Size, fileCount),
        QM_JSON_FIELD(Size, directoryCount),
        detail::rareCountField<std::int64_t, &Counts::datalessCount>("datalessCount"),
        detail::rareCountField<ByteCount, &Counts::datalessLogical>("datalessLogical"),
        detail::rareCountField<std::int64_t, &Counts::hardLinkDuplicatesSkipped>("hardLinkDuplicatesSkipped"),
        detail::rareCountField<std::int64_t, &Counts::crossDeviceSkipped>("crossDeviceSkipped"),
        detail::rareCountField<std::int64_t, &Counts::deniedCount>("deniedCount"), QM_JSON_FIELD(Size, basis),
        detail::rareCountField<OutOfLine<Size::LinkedFiles>, &Counts::linkedFiles>("linkedFiles"));
}

}  // namespace qm

template <>
struct std::hash<qm::SizeMeasurement::File> {
    std::size_t operator()(const qm::SizeMeasurement::File& file) const;
};

template <>
struct std::hash<qm::SizeMeasurement::LinkedFiles> {
    std::size_t operator()(const qm::SizeMeasurement::LinkedFiles& files) const;
};
