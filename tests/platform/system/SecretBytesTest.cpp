// SPDX-License-Identifier: GPL-3.0-or-later
// The one type for secret bytes: what it keeps, what it wipes, where its pages lie, and
// how it compares.
#include "platform/system/SecretBytes.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/mman.h>
#include <type_traits>
#include <unistd.h>

namespace {

// The VmFlags of the mapping that holds address, from /proc/self/smaps.
std::string flagsOfMappingAt(const void* address) {
    std::ifstream smaps("/proc/self/smaps");
    const auto at = reinterpret_cast<uintptr_t>(address);
    bool inside = false;
    for (std::string line; std::getline(smaps, line);) {
        uintptr_t start = 0, end = 0;
        char dash = 0;
        std::istringstream range(line);
        if (range >> std::hex >> start >> dash >> end && dash == '-') {
            inside = start <= at && at < end;
        } else if (inside && line.rfind("VmFlags:", 0) == 0) {
            return line;
        }
    }
    return {};
}

// Whether mlock takes effect here: a page of the test's own, locked and looked at.
bool pageLocks() {
    const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    void* probe = ::mmap(nullptr, page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (probe == MAP_FAILED) return false;
    const bool locked = ::mlock(probe, page) == 0 && flagsOfMappingAt(probe).find(" lo") != std::string::npos;
    ::munmap(probe, page);
    return locked;
}

} // namespace

static_assert(!std::is_copy_constructible_v<SecretBytes> && !std::is_copy_assignable_v<SecretBytes>,
              "a secret is copied only on purpose");
static_assert(std::is_nothrow_move_constructible_v<SecretBytes>);

TEST(SecretBytes, KeepsItsBytesAcrossGrowthAndMoves) {
    const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    std::string expected;
    SecretBytes secret;
    EXPECT_TRUE(secret.isEmpty());
    EXPECT_EQ(secret.view(), "");
    // Past one page and past a second, so the bytes move into new pages twice.
    for (size_t i = 0; i < 2 * page + 10; ++i) {
        const char byte = char('a' + i % 26);
        secret.append(byte);
        expected += byte;
    }
    EXPECT_EQ(secret.view(), expected);
    SecretBytes moved = std::move(secret);
    EXPECT_EQ(moved.view(), expected);
    EXPECT_TRUE(secret.isEmpty()) << "a moved-from secret holds nothing";
    SecretBytes assigned("other");
    assigned = std::move(moved);
    EXPECT_EQ(assigned.view(), expected);
    const SecretBytes copy = assigned.copy();
    EXPECT_EQ(copy.view(), expected);
    EXPECT_NE(copy.data(), assigned.data()) << "a copy has pages of its own";
}

TEST(SecretBytes, LivesInPagesLeftOutOfCoreFilesAndLockedWhereTheLimitAllows) {
    const SecretBytes secret("k3y");
    const std::string flags = flagsOfMappingAt(secret.data());
    ASSERT_FALSE(flags.empty()) << "no mapping holds the secret";
    EXPECT_NE(flags.find(" dd"), std::string::npos) << flags;
    // Where a page of the test's own can be locked (within RLIMIT_MEMLOCK, and not under
    // a sanitizer, which ignores mlock), the secret's page is locked too.
    if (pageLocks()) {
        EXPECT_NE(flags.find(" lo"), std::string::npos) << flags;
    }
    EXPECT_EQ(reinterpret_cast<uintptr_t>(secret.data()) % size_t(::sysconf(_SC_PAGESIZE)), 0u)
        << "each secret starts a page of its own";
}

TEST(SecretBytes, TruncatingAndClearingWipeWhatTheyDrop) {
    SecretBytes secret("password");
    const char* bytes = secret.data();
    secret.truncate(4);
    EXPECT_EQ(secret.view(), "pass");
    EXPECT_EQ(std::string(bytes + 4, 4), std::string(4, '\0'));
    secret.truncate(10);
    EXPECT_EQ(secret.view(), "pass") << "a larger size changes nothing";
    secret.clear();
    EXPECT_TRUE(secret.isEmpty());
    EXPECT_EQ(std::string(bytes, 4), std::string(4, '\0'));
}

TEST(SecretBytes, TakesAPlainStringAndWipesIt) {
    std::string plain(40, 'x'); // beyond the string's own small buffer
    const char* heap = plain.data();
    const SecretBytes secret = SecretBytes::taken(plain);
    EXPECT_EQ(secret.view(), std::string(40, 'x'));
    EXPECT_TRUE(plain.empty());
    EXPECT_EQ(std::string(heap, 40), std::string(40, '\0')) << "the string keeps its buffer, zeroed";
}

TEST(SecretBytes, ComparesByteForByteAndWritesHexadecimal) {
    const struct {
        std::string a, b;
        bool same;
    } cases[] = {
        {"", "", true},
        {"abc", "abc", true},
        {"abc", "abd", false},
        {"abc", "ab", false},
        {"ab", "abc", false},
        {std::string("a\0b", 3), "a", false},
        {"\xff\x01", "\xff\x01", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.a + " / " + c.b);
        EXPECT_EQ(SecretBytes(c.a) == SecretBytes(c.b), c.same);
        EXPECT_EQ(SecretBytes(c.a) == c.b, c.same);
        EXPECT_EQ(SecretBytes::sameBytes(c.a, c.b), c.same);
    }
    EXPECT_EQ(SecretBytes(std::string("\x00\x7f\xff\x10", 4)).toHex().view(), "007fff10");
    EXPECT_EQ(SecretBytes::zeroed(3).view(), std::string(3, '\0'));
}
