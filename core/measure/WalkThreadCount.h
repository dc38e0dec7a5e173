#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

// How many threads read the folders of one walk at once, the walk's own thread counted. Every
// count gives the same result; the count only decides how soon.
namespace qm::WalkThreadCount {

inline constexpr std::size_t most = 8;
inline constexpr std::size_t mostOnRotatingDisk = 2;

// `asked` when given, from 1 to 8. Otherwise one per processor the calling thread may run on, at
// most 8 (more only contend in the kernel for the same folders), and at most 2 when the walk's
// `device` lies on a rotating disk, whose head would only move to and fro between more.
std::size_t choose(std::optional<std::int64_t> asked, std::int64_t device);

// Whether the block layer says the disk holding `device` rotates (a partition's answer is its
// disk's); false when it cannot tell, as for a device that is no block device's.
bool isRotatingDisk(std::int64_t device);

}  // namespace qm::WalkThreadCount
