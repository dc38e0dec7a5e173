#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

struct SHA256state_st;

namespace qm {

// A running SHA-256 over bytes fed in any chunking, computed by OpenSSL's SHA-256 block routine
// (which uses the processor's SHA instructions where it has them).
class Sha256 {
public:
    using Digest = std::array<std::uint8_t, 32>;

    Sha256();
    ~Sha256();
    Sha256(Sha256&&) noexcept;
    Sha256& operator=(Sha256&&) noexcept;

    // Starts over, as if new; sets up nothing but the state words, so a walk may hash one short
    // text per entry with it.
    void restart();
    void update(const void* data, std::size_t size);
    // The digest of everything fed so far; the state is spent until restart().
    Digest finish();

    // The digest as 64 lower-case hexadecimal digits, two per byte in byte order.
    static std::string hex(const Digest& digest);

private:
    std::unique_ptr<SHA256state_st> state_;
};

}  // namespace qm
