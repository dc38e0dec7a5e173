/*
 * Allocates raw bytes at page alignment and frees them through a deleter that carries that
 * alignment.
 */
#include "core/base/PageAlignedBuffer.h"

#include <unistd.h>

#include <new>

namespace qm {

std::size_t PageAlignedBuffer::pageSize() {
    static const std::size_t size = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    return size;
}

PageAlignedBuffer::PageAlignedBuffer(std::size_t bytes)
    : bytes_(static_cast<unsigned char*>(::operator new[](bytes, std::align_val_t{pageSize()})), Release{pageSize()}),
      size_(bytes) {}

void PageAlignedBuffer::Release::operator()(unsigned char* bytes) const {
    ::operator delete[](bytes, std::align_val_t{alignment});
}

}  // namespace qm
