#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>

// How many threads read the folders of one walk at once (1: the walk's own thread alone). Every
// count gives the same result; the count only decides how soon.
namespace qm::WalkThreadCount {

inline constexpr std::size_t most = 8;
inline constexpr std::size_t mostOnRotatingDisk = 2;
// A folder that took this long to give its first names waited for a disk head to move; a disk
// that answers sooner does not seek, whatever it says of itself (a virtual disk often says it
// rotates).
inline constexpr std::chrono::milliseconds seekingLatency{2};

// `asked` when given, from 1 to 8, otherwise 8; never more than the `processors` the walk may run
// on, since a thread more only waits for a core (and makes the others wait). Unless asked, at most
// 2 when the disk `rotates` and its `latency` (the walk's typical first folder reads, none when
// unknown) says it seeks: its head would only move to and fro between more.
std::size_t fitting(std::optional<std::int64_t> asked, std::size_t processors, bool rotates,
                    std::optional<std::chrono::steady_clock::duration> latency);

// fitting() for a walk of the volume `device` on the processors the calling thread may run on.
std::size_t choose(std::optional<std::int64_t> asked, std::int64_t device,
                   std::optional<std::chrono::steady_clock::duration> latency);

// Whether the block layer says the disk holding `device` rotates (a partition's answer is its
// disk's); false when it cannot tell, as for a device that is no block device's.
bool isRotatingDisk(std::int64_t device);

}  // namespace qm::WalkThreadCount
