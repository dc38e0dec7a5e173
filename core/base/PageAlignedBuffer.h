#pragma once

#include <cstddef>
#include <memory>

namespace qm {

// A buffer of bytes that starts on a page boundary, freed with its owner. The kernel copies a
// read into such a buffer page by page; one that starts a few bytes into a page makes every
// page of the copy straddle two.
class PageAlignedBuffer {
public:
    // Allocates `bytes` (contents left unset); throws std::bad_alloc when the memory is not there.
    explicit PageAlignedBuffer(std::size_t bytes);

    unsigned char* data() const { return bytes_.get(); }
    std::size_t size() const { return size_; }

    // The page size the buffer is aligned to.
    static std::size_t pageSize();

private:
    struct Release {
        std::size_t alignment;
        void operator()(unsigned char* bytes) const;
    };
    std::unique_ptr<unsigned char[], Release> bytes_;
    std::size_t size_;
};

}  // namespace qm
