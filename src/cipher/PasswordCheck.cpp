// SPDX-License-Identifier: GPL-3.0-or-later
#include "cipher/PasswordCheck.h"

#include "cipher/crc_32.h"

#include <algorithm>

namespace {

// Deciphers the text twice: whole through the cipher's string mode, and its first block alone to
// reach the header. The padding is then rebuilt, so that length, CRC register, byte sum and a zero
// last word can be compared.
constexpr size_t kBlock = 16;

uint32_t numberAt(const TDiamond::Block& block, size_t offset) {
    uint32_t number = 0;
    for (size_t i = 4; i-- > 0;)
        number = number << 8 | block[offset + i];
    return number;
}

} // namespace

std::optional<SecretBytes> DecipherChecked(const TDiamond& cipher, std::string_view stored) {
    if (stored.size() < 2 * kBlock || stored.size() % kBlock != 0) return std::nullopt;
    SecretBytes plain = cipher.DecipherString(stored);
    // 5 bytes take 11 of padding and 16 take a whole block more, so even an empty password needs
    // 32 stored bytes.
    const size_t pad = kBlock - plain.size() % kBlock;
    SecretBytes padded = plain.copy();
    padded.append(std::string(pad, char(pad)));
    if (padded.size() != stored.size() - kBlock) return std::nullopt;

    TDiamond::Block enciphered;
    std::copy_n(stored.begin(), kBlock, enciphered.begin());
    const TDiamond::Block header = cipher.DecipherBlock(enciphered);
    uint32_t crc = 0xFFFFFFFF;
    uint32_t sum = 0;
    for (unsigned char c : padded.view()) {
        crc = UpdateCrc(crc, c);
        sum += c;
    }
    if (numberAt(header, 0) != crc || numberAt(header, 4) != sum || numberAt(header, 12) != 0)
        return std::nullopt;
    return plain;
}
