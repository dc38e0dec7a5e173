#pragma once

#include <chrono>
#include <cstdint>

#include "core/base/Timestamp.h"
#include "core/model/FileIdentity.h"

namespace qm::testing {

// A point in time with whole seconds, so it survives the ISO 8601 form unchanged.
inline Timestamp sampleTime(std::int64_t secondsSince1970 = 1'800'000'000) {
    return Timestamp(std::chrono::seconds(secondsSince1970));
}

// An identity with every field set, the largest values included, so a round trip shows each one.
inline FileIdentity sampleIdentity(FileType type = FileType::regular, std::uint64_t inode = 42) {
    FileIdentity identity;
    identity.device = -16777220;
    identity.inode = inode;
    identity.fileType = type;
    identity.size = 18446744073709551615ULL;
    identity.allocated = 4096;
    identity.modificationTime = 1700000000.123456789;
    identity.linkCount = 2;
    identity.flags = FileIdentity::datalessFlag;
    identity.uid = 501;
    identity.gid = 20;
    identity.mode = 0644;
    return identity;
}

}  // namespace qm::testing
