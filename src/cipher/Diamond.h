// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TDiamond: the Diamond2 block cipher (16-byte block, 10 layers) and the program's string
// mode for stored passwords. All strings are byte strings.
#include "platform/system/SecretBytes.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

class TDiamond {
public:
    using Block = std::array<uint8_t, 16>;

    // Keyed with the empty key until a key is set.
    TDiamond();
    // Keyed with key at once: one key schedule, not the empty key's first.
    explicit TDiamond(std::string_view key);
    // Key property: setting it runs the key schedule. An empty key is stored as one zero byte.
    void SetKey(std::string_view key);
    std::string_view Key() const { return key_.view(); }

    std::string EncipherString(std::string_view plain) const;
    // With tick as the header's tick word in place of the tick count now: texts enciphered
    // within one millisecond (a whole store at once) each get a word of their own.
    std::string EncipherString(std::string_view plain, uint32_t tick) const;
    // The plain text, or empty when stored is not a valid enciphered text.
    SecretBytes DecipherString(std::string_view stored) const;
    Block EncipherBlock(const Block& in) const;
    Block DecipherBlock(const Block& in) const;

    // Internal steps, public for tests.
    uint8_t Box(int layer, int position, uint8_t v) const {
        scheduledForUse();
        return s_[layer][position][v];
    }
    uint8_t InverseBox(int layer, int position, uint8_t v) const {
        scheduledForUse();
        return si_[layer][position][v];
    }
    static void Permute(const uint8_t* in, uint8_t* out);
    static void InversePermute(const uint8_t* in, uint8_t* out);
    void Substitute(int layer, const uint8_t* in, uint8_t* out) const;
    void InverseSubstitute(int layer, const uint8_t* in, uint8_t* out) const;

private:
    // The schedule of key_ into the boxes. The default component's runs at its first use (it
    // is mutable for that): a component keyed before any use never runs the empty key's.
    void schedule() const;
    void scheduledForUse() const;
    uint8_t NextKeyValue(uint8_t max) const;
    void MakeBox(int layer, int position) const;

    SecretBytes key_;
    mutable bool emptyKeyPending_ = false;
    mutable uint8_t s_[10][16][256];
    mutable uint8_t si_[10][16][256];
    // Key-schedule state, used only while a key is being set.
    mutable uint32_t crc_ = 0;
    mutable size_t keyPos_ = 0;
    mutable const uint8_t* previousBox_ = nullptr; // the box made last; before the first, the identity
};
