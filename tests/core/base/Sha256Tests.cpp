#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/base/Sha256.h"

namespace qm {
namespace {

// The digest through OpenSSL's EVP one-shot call, the way Sha256 computed it before.
Sha256::Digest evpDigest(const std::string& text) {
    Sha256::Digest digest{};
    unsigned int length = 0;
    EXPECT_EQ(EVP_Digest(text.data(), text.size(), digest.data(), &length, EVP_sha256(), nullptr), 1);
    EXPECT_EQ(length, digest.size());
    return digest;
}

// Bytes of every value, so block and padding edges fall on all sorts of bytes.
std::string patternedText(std::size_t size, unsigned seed) {
    std::string text(size, '\0');
    for (std::size_t at = 0; at < size; ++at) text[at] = static_cast<char>((at * 131 + seed * 7 + (at >> 3)) & 0xff);
    return text;
}

TEST(Sha256, KnownDigests) {
    struct Case {
        std::string text;
        std::string hex;
    };
    const std::vector<Case> cases{
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Case& known : cases) {
        Sha256 hasher;
        hasher.update(known.text.data(), known.text.size());
        EXPECT_EQ(Sha256::hex(hasher.finish()), known.hex) << known.text.size();
    }
}

// Every length around the block (64) and padding (56) edges, fed whole and in chunks, restarted
// between texts as a walk does, gives the digest OpenSSL's EVP interface gives.
TEST(Sha256, MatchesEvpForEveryLengthAndChunking) {
    Sha256 hasher;
    for (std::size_t size = 0; size <= 300; ++size) {
        const std::string text = patternedText(size, static_cast<unsigned>(size));
        const Sha256::Digest expected = evpDigest(text);
        for (const std::size_t chunk : {std::size_t{1}, std::size_t{7}, std::size_t{55}, std::size_t{64}, size + 1}) {
            hasher.restart();
            for (std::size_t at = 0; at < size; at += chunk)
                hasher.update(text.data() + at, std::min(chunk, size - at));
            EXPECT_EQ(hasher.finish(), expected) << "size " << size << ", chunk " << chunk;
        }
    }
    hasher.restart();
    const std::string large = patternedText(1 << 20, 3);
    hasher.update(large.data(), large.size());
    EXPECT_EQ(hasher.finish(), evpDigest(large));
}

TEST(Sha256, MovedHasherGoesOn) {
    Sha256 first;
    first.update("ab", 2);
    Sha256 moved(std::move(first));
    moved.update("c", 1);
    EXPECT_EQ(Sha256::hex(moved.finish()), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

}  // namespace
}  // namespace qm
