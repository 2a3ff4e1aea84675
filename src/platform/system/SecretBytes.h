// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one type for secret bytes: a password, a derived or stored key, a master password,
// from where it enters the program to where it leaves. Its bytes live in pages of their
// own, locked from swap where the system allows and left out of core files; they are
// wiped when the value goes, when it is cleared and whenever it grows into new pages. It
// moves but never copies by accident, and it compares in constant time.
#include <cstddef>
#include <string>
#include <string_view>

class SecretBytes {
public:
    SecretBytes() = default;
    explicit SecretBytes(std::string_view bytes);
    SecretBytes(SecretBytes&& other) noexcept;
    SecretBytes& operator=(SecretBytes&& other) noexcept;
    SecretBytes(const SecretBytes&) = delete;
    SecretBytes& operator=(const SecretBytes&) = delete;
    ~SecretBytes();

    // The bytes of plain, which is wiped: for a secret that arrives in a plain string.
    static SecretBytes taken(std::string& plain);
    // size zero bytes, for a function that writes a secret into memory it is given.
    static SecretBytes zeroed(size_t size);
    // A second value of the same bytes, made on purpose.
    SecretBytes copy() const;
    // The bytes as lower-case hexadecimal text.
    SecretBytes toHex() const;

    const char* data() const { return bytes_ ? bytes_ : ""; }
    size_t size() const { return size_; }
    bool isEmpty() const { return size_ == 0; }
    char* data() { return bytes_; }
    std::string_view view() const { return {data(), size_}; }

    void append(std::string_view bytes);
    void append(char byte) { append(std::string_view(&byte, 1)); }
    // Drops the bytes from size on, wiping them; a larger size changes nothing.
    void truncate(size_t size);
    void clear() { truncate(0); }

    // Constant time in the length: the bytes never tell how far they agree.
    friend bool operator==(const SecretBytes& a, const SecretBytes& b) {
        return sameBytes(a.view(), b.view());
    }
    friend bool operator==(const SecretBytes& a, std::string_view b) { return sameBytes(a.view(), b); }
    static bool sameBytes(std::string_view a, std::string_view b);

private:
    void release();

    char* bytes_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
};
