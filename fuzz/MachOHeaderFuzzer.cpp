// Feeds arbitrary bytes to the Mach-O header reader, once as a whole program and once with a
// program size taken from the first eight bytes (a file that shrank or grew since it was
// measured), and checks what every verdict promises: a reason with a message, or a set of
// architectures that is never empty.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

#include "core/plugins/MachOHeader.h"

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

void check(const qm::BinaryArchitectures& architectures) {
    if (const auto* unknown = std::get_if<qm::BinaryArchitectures::Unknown>(&architectures.value)) {
        require(!unknown->reason.key.empty() && !unknown->reason.english.empty());
    } else {
        require(!std::get<qm::BinaryArchitectures::Known>(architectures.value).architectures.empty());
    }
    require(!architectures.label().english.empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    check(qm::MachOHeader::architectures(size, qm::MachOHeader::readFromBytes(bytes)));
    if (size >= 8) {
        std::uint64_t claimed = 0;
        std::memcpy(&claimed, data, sizeof claimed);
        const auto rest = bytes.subspan(8);
        check(qm::MachOHeader::architectures(claimed, qm::MachOHeader::readFromBytes(rest)));
    }
    return 0;
}
