#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

struct evp_md_ctx_st;

namespace qm {

// A running SHA-256 over bytes fed in any chunking, computed by OpenSSL's EVP interface (which
// uses the processor's SHA instructions where it has them).
class Sha256 {
public:
    using Digest = std::array<std::uint8_t, 32>;

    // Throws std::runtime_error when OpenSSL cannot set up a digest context.
    Sha256();

    // Starts over, as if new. Cheaper than a new object: setting up a context costs more than
    // hashing a short text, which matters when one is hashed per walk entry.
    void restart();
    void update(const void* data, std::size_t size);
    // The digest of everything fed so far; the state is spent until restart().
    Digest finish();

    // The digest as 64 lower-case hexadecimal digits, two per byte in byte order.
    static std::string hex(const Digest& digest);

private:
    struct ContextFree {
        void operator()(evp_md_ctx_st* context) const;
    };
    std::unique_ptr<evp_md_ctx_st, ContextFree> context_;
};

}  // namespace qm
