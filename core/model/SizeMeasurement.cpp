/*
 * Builds size measurements, turns them into display text and adds them up without counting a
 * hard-linked file twice. uniqueBytes() starts an empty set and hands it to uniqueBytesSharing(),
 * which passes each measurement to uniqueCount(). The set carries the files met so far from one
 * measurement to the next, so the order of the list decides which one keeps a shared file's bytes.
 * The hashes at the end let files key that set and must agree with the types' equality.
 */
#include "core/model/SizeMeasurement.h"

#include "core/base/Hashing.h"

namespace qm {

SizeMeasurement SizeMeasurement::unavailable() { return SizeMeasurement{}; }

SizeMeasurement SizeMeasurement::reportedByTool(std::optional<std::int64_t> logical,
                                                std::optional<std::int64_t> allocated) {
    SizeMeasurement measurement;
    if (logical) measurement.logical = ByteCount::fromSigned(*logical);
    if (allocated) measurement.allocated = ByteCount::fromSigned(*allocated);
    measurement.basis = SizeBasis::reportedByTool;
    return measurement;
}

bool SizeMeasurement::operator==(const SizeMeasurement& other) const {
    return logical == other.logical && allocated == other.allocated && fileCount == other.fileCount &&
           directoryCount == other.directoryCount && rareCounts() == other.rareCounts() && basis == other.basis;
}

std::optional<ByteCount> SizeMeasurement::preferredBytes() const { return allocated ? allocated : logical; }

std::string SizeMeasurement::displayText() const {
    const auto bytes = preferredBytes();
    if (!bytes) return "—";
    const auto text = bytes->decimalText();
    return basis == SizeBasis::partial ? "≥ " + text : text;
}

std::vector<ByteCount> SizeMeasurement::uniqueBytesSharing(const std::vector<SizeMeasurement>& measurements,
                                                           std::unordered_set<File>& seen) {
    std::vector<ByteCount> result;
    result.reserve(measurements.size());
    for (const auto& measurement : measurements) {
        result.push_back(
            uniqueCount(measurement.allocated, measurement.logical, measurement.linkedFiles().get(), seen));
    }
    return result;
}

// The first call to bring a linked file keeps its bytes. With allocated totals of 100 and 70 that
// both include inode 7 at 40 bytes on one device, the first call gives 100 and the second 70 - 40
// = 30.
ByteCount SizeMeasurement::uniqueCount(std::optional<ByteCount> allocatedTotal, std::optional<ByteCount> logicalTotal,
                                       const LinkedFiles* linked, std::unordered_set<File>& seen) {
    ByteCount unique = allocatedTotal.value_or(logicalTotal.value_or(ByteCount::zero));
    // Linked bytes are allocated bytes, so they are neither subtracted from a logical total nor
    // marked as seen for it.
    if (allocatedTotal && linked) {
        for (const auto& [inode, bytes] : linked->bytes) {
            // Subtracting one by one saturates at 0 even when the duplicates' sum would wrap.
            if (!seen.insert(File{linked->device, inode}).second) unique -= ByteCount{bytes};
        }
    }
    return unique;
}

std::vector<ByteCount> SizeMeasurement::uniqueBytes(const std::vector<SizeMeasurement>& measurements) {
    std::unordered_set<File> seen;
    return uniqueBytesSharing(measurements, seen);
}

}  // namespace qm

std::size_t std::hash<qm::SizeMeasurement::File>::operator()(const qm::SizeMeasurement::File& file) const {
    // Inode numbers repeat across volumes, so the device has to be part of the key.
    return qm::hashValues(file.device, file.inode);
}

std::size_t std::hash<qm::SizeMeasurement::LinkedFiles>::operator()(
    const qm::SizeMeasurement::LinkedFiles& files) const {
    std::size_t seed = qm::hashValue(files.device);
    // The map iterates in key order, so equal maps feed equal sequences.
    for (const auto& [inode, bytes] : files.bytes) {
        qm::hashCombine(seed, qm::hashValues(inode, bytes));
    }
    if (files.outside) {
        for (const auto& [inode, links] : *files.outside) {
            qm::hashCombine(seed, qm::hashValues(inode, links.inside, links.total));
        }
    }
    return seed;
}
