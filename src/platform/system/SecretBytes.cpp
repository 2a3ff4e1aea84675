// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system/SecretBytes.h"

#include <cstring>
#include <new>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>

namespace {

// Keeps each value in its own anonymous mapping, sized in whole pages. Every addition goes through
// append, which writes into the spare room or moves the bytes to a larger mapping; every mapping
// is given up through release, which wipes it first. The pointer, size and capacity change
// together, and an empty value that never held bytes has no mapping at all.
size_t pageSize() {
    static const size_t size = size_t(::sysconf(_SC_PAGESIZE));
    return size;
}

// Whole pages for each value: a lock is the page's, and an unlock by one value would
// otherwise unlock another value's bytes on the same page.
size_t pagesFor(size_t bytes) {
    // Rounds up to a multiple of the page size: with 4096-byte pages, 1 gives 4096 and 4097 gives
    // 8192.
    return (bytes + pageSize() - 1) / pageSize() * pageSize();
}

char* mapPages(size_t capacity) {
    void* pages = ::mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED) throw std::bad_alloc();
    // Both are best effort: a lock beyond RLIMIT_MEMLOCK is refused, and the bytes are
    // still wiped when they go.
    ::mlock(pages, capacity);
    ::madvise(pages, capacity, MADV_DONTDUMP);
    return static_cast<char*>(pages);
}

// The order matters: the wipe comes while the pages are still locked, since after munlock they
// could be swapped out with their contents.
void unmapPages(char* pages, size_t capacity) {
    ::explicit_bzero(pages, capacity);
    ::munlock(pages, capacity);
    ::munmap(pages, capacity);
}

} // namespace

SecretBytes::SecretBytes(std::string_view bytes) {
    append(bytes);
}

// The pages change hands without a copy, and other is left empty, so its destructor has nothing to
// unmap.
SecretBytes::SecretBytes(SecretBytes&& other) noexcept
    : bytes_(std::exchange(other.bytes_, nullptr)), size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)) {}

SecretBytes& SecretBytes::operator=(SecretBytes&& other) noexcept {
    // Without this test a self-move would release the very pages it is about to take.
    if (this != &other) {
        release();
        bytes_ = std::exchange(other.bytes_, nullptr);
        size_ = std::exchange(other.size_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
    }
    return *this;
}

SecretBytes::~SecretBytes() {
    release();
}

SecretBytes SecretBytes::taken(std::string& plain) {
    // Copied before the wipe, and wiped before clear(), which resets the length that the wipe
    // relies on.
    SecretBytes secret(plain);
    ::explicit_bzero(plain.data(), plain.size());
    plain.clear();
    return secret;
}

SecretBytes SecretBytes::zeroed(size_t size) {
    SecretBytes secret;
    secret.append(std::string(size, '\0'));
    return secret;
}

SecretBytes SecretBytes::copy() const {
    return SecretBytes(view());
}

SecretBytes SecretBytes::toHex() const {
    static constexpr char kDigits[] = "0123456789abcdef";
    SecretBytes hex;
    for (const unsigned char byte : view()) {
        const char digits[] = {kDigits[byte >> 4], kDigits[byte & 15]};
        hex.append(std::string_view(digits, 2));
    }
    return hex;
}

void SecretBytes::append(std::string_view bytes) {
    if (bytes.empty()) return;
    if (size_ + bytes.size() > capacity_) {
        const size_t capacity = pagesFor(size_ + bytes.size());
        char* grown = mapPages(capacity);
        if (size_ > 0) std::memcpy(grown, bytes_, size_);
        // release() sets size_ to 0, so the count is saved across it; the old pages go only after
        // their bytes are copied.
        const size_t size = size_;
        release();
        bytes_ = grown;
        size_ = size;
        capacity_ = capacity;
    }
    std::memcpy(bytes_ + size_, bytes.data(), bytes.size());
    size_ += bytes.size();
}

void SecretBytes::truncate(size_t size) {
    if (size >= size_) return;
    ::explicit_bzero(bytes_ + size, size_ - size);
    // The capacity stays, so a later append reuses the pages.
    size_ = size;
}

bool SecretBytes::sameBytes(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // Collects the differing bits of every pair instead of stopping at the first mismatch; only
    // unequal lengths return early.
    unsigned char differ = 0;
    for (size_t i = 0; i < a.size(); ++i)
        differ |= static_cast<unsigned char>(a[i] ^ b[i]);
    return differ == 0;
}

// Leaves the empty state behind, so a second call does nothing.
void SecretBytes::release() {
    if (bytes_) unmapPages(bytes_, capacity_);
    bytes_ = nullptr;
    size_ = 0;
    capacity_ = 0;
}
