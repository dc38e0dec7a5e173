#include "core/base/Sha256.h"

#include <openssl/sha.h>

namespace qm {

// The plain SHA-256 calls keep their state in this object: the EVP interface of OpenSSL 3.0
// allocates, clears and frees a provider context on every restart, which cost a walk more than
// hashing its entries' short texts. They are deprecated in 3.0 for new code, not withdrawn.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

Sha256::Sha256() : state_(std::make_unique<SHA256_CTX>()) { restart(); }

Sha256::~Sha256() = default;
Sha256::Sha256(Sha256&&) noexcept = default;
Sha256& Sha256::operator=(Sha256&&) noexcept = default;

void Sha256::restart() { SHA256_Init(state_.get()); }

void Sha256::update(const void* data, std::size_t size) {
    if (size > 0) SHA256_Update(state_.get(), data, size);
}

Sha256::Digest Sha256::finish() {
    Digest digest{};
    SHA256_Final(digest.data(), state_.get());
    return digest;
}

#pragma GCC diagnostic pop

std::string Sha256::hex(const Digest& digest) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(digest.size() * 2);
    for (std::uint8_t byte : digest) {
        text.push_back(digits[byte >> 4]);
        text.push_back(digits[byte & 0x0f]);
    }
    return text;
}

}  // namespace qm
