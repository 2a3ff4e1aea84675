// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/TextMemory.h"

#include <new>
#include <sys/mman.h>
#include <unistd.h>

namespace text_memory {

namespace {

// The pages a block will be filled with, taken in one call instead of a fault every
// 4 KiB. Ordinary pages only: after a few seconds of idle (the usual wait before a large
// reply) the kernel hands out fresh huge pages several times slower than ordinary ones
// on the virtual machines measured, so none are asked for, and none are taken where the
// system would give them unasked.
void takePages(char* bytes, std::size_t size) {
#ifdef MADV_NOHUGEPAGE
    ::madvise(bytes, size, MADV_NOHUGEPAGE);
#endif
#ifdef MADV_POPULATE_WRITE
    ::madvise(bytes, size, MADV_POPULATE_WRITE);
#endif
}

} // namespace

std::size_t pageSize() {
    static const std::size_t size = std::size_t(::sysconf(_SC_PAGESIZE));
    return size;
}

std::size_t roundUp(std::size_t bytes) {
    return (bytes + pageSize() - 1) / pageSize() * pageSize();
}

char* allocate(std::size_t size) {
    size = roundUp(size);
    void* bytes = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (bytes == MAP_FAILED) throw std::bad_alloc();
    takePages(static_cast<char*>(bytes), size);
    return static_cast<char*>(bytes);
}

void release(char* bytes, std::size_t size) {
    if (bytes) ::munmap(bytes, roundUp(size));
}

char* grow(char* bytes, std::size_t size, std::size_t newSize) {
    size = roundUp(size);
    newSize = roundUp(newSize);
    void* grown = ::mremap(bytes, size, newSize, MREMAP_MAYMOVE);
    if (grown == MAP_FAILED) throw std::bad_alloc();
    takePages(static_cast<char*>(grown) + size, newSize - size);
    return static_cast<char*>(grown);
}

void releaseFront(char* bytes, std::size_t count) {
    if (count > 0) ::munmap(bytes, count);
}

} // namespace text_memory
