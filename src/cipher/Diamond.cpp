// SPDX-License-Identifier: GPL-3.0-or-later
#include "cipher/Diamond.h"

#include "cipher/crc_32.h"
#include "platform/system/TickCount.h"

#include <array>
#include <bit>
#include <cstring>

namespace {

constexpr size_t kBlock = 16;
// The box tables in the class have this many layers as their first dimension, so the two numbers
// must change together.
constexpr int kLayers = 10;

// The smallest 2^j - 1 that is at least max.
uint8_t maskFor(uint8_t max) {
    return uint8_t((1u << std::bit_width(unsigned(max))) - 1);
}

// The box the first box's draws go through: none, each byte as it is.
constexpr std::array<uint8_t, 256> kSameBytes = [] {
    std::array<uint8_t, 256> same{};
    for (size_t v = 0; v < same.size(); ++v)
        same[v] = uint8_t(v);
    return same;
}();

// Shifting fixes the byte order whatever the host's is: 0x12345678 is stored as 78 56 34 12.
void putLittleEndian(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        at[i] = uint8_t(value >> (8 * i));
}

TDiamond::Block blockAt(std::string_view bytes, size_t offset) {
    TDiamond::Block block;
    std::memcpy(block.data(), bytes.data() + offset, kBlock);
    return block;
}

TDiamond::Block exclusiveOr(const TDiamond::Block& a, const TDiamond::Block& b) {
    TDiamond::Block out;
    for (size_t i = 0; i < kBlock; ++i)
        out[i] = a[i] ^ b[i];
    return out;
}

std::string_view bytesOf(const TDiamond::Block& block) {
    return {reinterpret_cast<const char*>(block.data()), kBlock};
}

// The padded password: 1 to 16 bytes appended, each holding their count.
SecretBytes padded(std::string_view plain) {
    const size_t pad = kBlock - plain.size() % kBlock;
    SecretBytes text(plain);
    text.append(std::string(pad, char(pad)));
    return text;
}

TDiamond::Block headerBlock(std::string_view padded, uint32_t tick) {
    uint32_t crc = 0xFFFFFFFFu;
    uint32_t sum = 0;
    for (char c : padded) {
        crc = UpdateCrc(crc, uint8_t(c));
        sum += uint8_t(c);
    }
    TDiamond::Block header{};
    putLittleEndian(header.data(), crc);
    putLittleEndian(header.data() + 4, sum);
    putLittleEndian(header.data() + 8, tick);
    return header;
}

} // namespace

// Keyed from the start, so a component that was never given a key still round-trips; the
// empty key's schedule runs at the first use, so a key set before that is the only one run.
TDiamond::TDiamond() : key_(std::string_view("", 1)), emptyKeyPending_(true) {}

TDiamond::TDiamond(std::string_view key) {
    SetKey(key);
}

void TDiamond::SetKey(std::string_view key) {
    key_ = SecretBytes(key.empty() ? std::string_view("", 1) : key);
    emptyKeyPending_ = false;
    schedule();
}

void TDiamond::scheduledForUse() const {
    if (!emptyKeyPending_) return;
    emptyKeyPending_ = false;
    schedule();
}

void TDiamond::schedule() const {
    crc_ = 0xFFFFFFFFu;
    keyPos_ = 0;
    previousBox_ = kSameBytes.data();
    for (int r = 0; r < kLayers; ++r) {
        for (int p = 0; p < 16; ++p) {
            MakeBox(r, p);
            previousBox_ = s_[r][p];
        }
    }
    previousBox_ = nullptr;
    for (int r = 0; r < kLayers; ++r)
        for (int p = 0; p < 16; ++p)
            for (int v = 0; v < 256; ++v)
                si_[r][p][s_[r][p][v]] = uint8_t(v);
}

uint8_t TDiamond::NextKeyValue(uint8_t max) const {
    if (max == 0) return 0;
    const uint8_t mask = maskFor(max);
    const size_t length = key_.size();
    // Locals, so the box lookups (byte pointers) do not force the state back to memory.
    const auto* const key = reinterpret_cast<const uint8_t*>(key_.data());
    const uint8_t* const box = previousBox_;
    uint32_t crc = crc_;
    size_t k = keyPos_;
    unsigned value = 0;
    for (int tries = 1;; ++tries) {
        crc = UpdateCrc(crc, box[key[k]]);
        if (++k == length) {
            k = 0;
            crc = UpdateCrc(crc, uint8_t(length));
            crc = UpdateCrc(crc, uint8_t(length >> 8));
        }
        value = (crc & 0xFF) & mask;
        if (tries > 97 && value > max) value -= max;
        if (value <= max) break;
    }
    crc_ = crc;
    keyPos_ = k;
    return uint8_t(value);
}

void TDiamond::MakeBox(int layer, int position) const {
    // The unfilled slots in index order; drawing number pos takes the pos-th of them.
    uint8_t unfilled[256];
    for (int i = 0; i < 256; ++i)
        unfilled[i] = uint8_t(i);
    uint8_t* box = s_[layer][position];
    for (int n = 255; n >= 0; --n) {
        const uint8_t pos = NextKeyValue(uint8_t(n));
        box[unfilled[pos]] = uint8_t(n);
        std::memmove(unfilled + pos, unfilled + pos + 1, size_t(n - pos));
    }
}

// Bit b of output byte i comes from bit b of input byte i + b, wrapping at 16, so each output byte
// gathers bits from eight input bytes. The two buffers must not overlap, since inputs are read
// again after outputs are written.
void TDiamond::Permute(const uint8_t* in, uint8_t* out) {
    for (int i = 0; i < 16; ++i) {
        uint8_t byte = 0;
        for (int b = 0; b < 8; ++b)
            byte |= in[(i + b) % 16] & (1u << b);
        out[i] = byte;
    }
}

void TDiamond::InversePermute(const uint8_t* in, uint8_t* out) {
    for (int i = 0; i < 16; ++i) {
        uint8_t byte = 0;
        // Adding 16 keeps the index from going negative: byte 0, bit 7 is taken from byte 9.
        for (int b = 0; b < 8; ++b)
            byte |= in[(i - b + 16) % 16] & (1u << b);
        out[i] = byte;
    }
}

void TDiamond::Substitute(int layer, const uint8_t* in, uint8_t* out) const {
    scheduledForUse();
    for (int p = 0; p < 16; ++p)
        out[p] = s_[layer][p][in[p]];
}

void TDiamond::InverseSubstitute(int layer, const uint8_t* in, uint8_t* out) const {
    scheduledForUse();
    for (int p = 0; p < 16; ++p)
        out[p] = si_[layer][p][in[p]];
}

// Ten substitutions with nine permutations between them; DecipherBlock undoes them from the last
// layer back.
TDiamond::Block TDiamond::EncipherBlock(const Block& in) const {
    Block y, z;
    Substitute(0, in.data(), y.data());
    for (int r = 1; r < kLayers; ++r) {
        Permute(y.data(), z.data());
        Substitute(r, z.data(), y.data());
    }
    return y;
}

TDiamond::Block TDiamond::DecipherBlock(const Block& in) const {
    Block x, z;
    InverseSubstitute(kLayers - 1, in.data(), x.data());
    for (int r = kLayers - 2; r >= 0; --r) {
        InversePermute(x.data(), z.data());
        InverseSubstitute(r, z.data(), x.data());
    }
    return x;
}

std::string TDiamond::EncipherString(std::string_view plain) const {
    return EncipherString(plain, GetTickCount());
}

std::string TDiamond::EncipherString(std::string_view plain, uint32_t tick) const {
    const SecretBytes text = padded(plain);
    const Block header = EncipherBlock(headerBlock(text.view(), tick));
    std::string result;
    result.reserve(kBlock + text.size());
    result.append(bytesOf(header));
    Block chain = EncipherBlock(header);
    Block block;
    for (size_t offset = 0; offset < text.size(); offset += kBlock) {
        block = exclusiveOr(blockAt(text.view(), offset), chain);
        chain = EncipherBlock(block);
        result.append(bytesOf(chain));
    }
    // The last plain block stays on the stack otherwise, the whole of a short password.
    ::explicit_bzero(block.data(), kBlock);
    return result;
}

SecretBytes TDiamond::DecipherString(std::string_view stored) const {
    // Shorter than header plus one block, or not on a block boundary: never written by
    // EncipherString, so not a valid text.
    if (stored.size() < 2 * kBlock || stored.size() % kBlock != 0) return SecretBytes();
    SecretBytes plain;
    Block chain = EncipherBlock(blockAt(stored, 0));
    Block block;
    for (size_t offset = kBlock; offset < stored.size(); offset += kBlock) {
        const Block cipher = blockAt(stored, offset);
        block = exclusiveOr(DecipherBlock(cipher), chain);
        plain.append(bytesOf(block));
        chain = cipher;
    }
    // As in EncipherString: the last plain block would stay on the stack.
    ::explicit_bzero(block.data(), kBlock);
    const uint8_t pad = uint8_t(plain.view().back());
    if (pad < 1 || pad > kBlock) return SecretBytes();
    plain.truncate(plain.size() - pad);
    return plain;
}
