#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/base/PageAlignedBuffer.h"

namespace qm {
namespace {

TEST(PageAlignedBuffer, EveryBufferStartsOnAPageBoundary) {
    ASSERT_GE(PageAlignedBuffer::pageSize(), 4096u);
    // Several at once, of sizes a plain allocator would place anywhere, the small ones too.
    std::vector<PageAlignedBuffer> buffers;
    for (const std::size_t bytes : {std::size_t{1}, std::size_t{16}, std::size_t{4097}, std::size_t{128} << 10}) {
        buffers.emplace_back(bytes);
    }
    for (const auto& buffer : buffers) {
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(buffer.data()) % PageAlignedBuffer::pageSize(), 0u) << buffer.size();
        // The whole size is usable (the sanitizer checks the last byte).
        std::memset(buffer.data(), 0xab, buffer.size());
        EXPECT_EQ(buffer.data()[buffer.size() - 1], 0xab);
    }
}

}  // namespace
}  // namespace qm
