// The text encodings of the system's HTTP requests and replies: base64, the MD5 hex digest, the
// session cookie of a reply header, and percent-encoding of query values.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// RFC 4648 base64, padded with "=", no line breaks.
std::string base64_encode(const unsigned char* bytes, size_t length);

// Decodes up to the first "=" or the first character outside A-Z a-z 0-9 + /. Four characters give
// three bytes; a last group of two or three gives one or two; a single left-over character nothing.
std::string base64_decode(const std::string& text);

// RFC 1321 MD5. Constructed from a text it is already finalized; the default constructor starts an
// incremental digest: update() any number of times, then finalize().
class MD5 {
public:
    MD5();
    explicit MD5(const std::string& text);

    // Ignored once finalized.
    void update(const unsigned char* bytes, size_t length);
    void update(const char* bytes, size_t length);
    // Completes the digest; later calls do nothing.
    MD5& finalize();
    // 32 lower-case hexadecimal digits; empty until finalized.
    std::string hexdigest() const;

private:
    void transform(const uint8_t block[64]);

    std::array<uint32_t, 4> m_state;
    uint64_t m_length = 0;  // bytes taken so far
    std::array<uint8_t, 64> m_buffer{};
    std::array<uint8_t, 16> m_digest{};
    bool m_finalized = false;
};

// MD5 of the text's bytes as 32 lower-case hexadecimal digits.
std::string md5(const std::string& text);

// Replaces g_strCookie with the first cookie of a reply's raw header text: what follows the first
// "Set-Cookie:" (leading blank included) up to the first ";" but never past the end of that line.
// Texts of 10 bytes or less, and texts without "Set-Cookie:", leave it unchanged.
void captureCookie(const std::string& rawHeaders);

// Keeps RFC 3986 unreserved bytes (A-Z a-z 0-9 - . _ ~); every other byte becomes "%XX" (upper case).
std::string percentEncode(std::string_view text);
