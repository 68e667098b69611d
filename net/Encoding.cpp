/*
 * Turns bytes and text into the forms that requests carry, and takes the cookie out of a reply's
 * header text. The base64, percent-encoding and one-call MD5 functions keep nothing between calls.
 * An MD5 object carries a running state, a byte count and a partly filled block from one update to
 * the next, and gives its digest only after finalize. captureCookie works by side effect: it
 * overwrites the shared g_strCookie, which later requests read.
 */
#include "net/Encoding.h"

// Contents
//   1. base64
//   2. MD5 (RFC 1321)
//   3. The session cookie
//   4. Percent-encoding

#include <algorithm>
#include <cstring>

#include "net/SessionCookie.h"

namespace {

// The index of a character is its 6-bit value. base64Value is the inverse of this table, so the
// two must change together.
constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kHexUpper[] = "0123456789ABCDEF";
constexpr char kHexLower[] = "0123456789abcdef";

// The 6-bit value of a base64 character, or -1 for anything outside the alphabet ("=" included).
int base64Value(unsigned char c) {
    // The offsets follow the order of the alphabet: 'A' starts at 0, 'a' at 26, '0' at 52. So 'b'
    // gives 98 - 97 + 26 = 27.
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

// ---- 1. base64 ---------------------------------------------------------------------------------

std::string base64_encode(const unsigned char* bytes, size_t length) {
    std::string text;
    // Each started group of three bytes takes four characters: 4 bytes need (4 + 2) / 3 * 4 = 8.
    text.reserve((length + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= length; i += 3) {
        uint32_t group = uint32_t(bytes[i]) << 16 | uint32_t(bytes[i + 1]) << 8 | bytes[i + 2];
        // The group holds 24 bits, so the top six need no mask.
        text += kBase64Alphabet[group >> 18];
        text += kBase64Alphabet[(group >> 12) & 63];
        text += kBase64Alphabet[(group >> 6) & 63];
        text += kBase64Alphabet[group & 63];
    }
    // The missing bytes count as zero bits, and "=" stands for each of them. The single byte 0x4D
    // gives the group 0x4D0000, whose first two values are 19 and 16: "TQ==".
    if (size_t rest = length - i; rest > 0) {
        uint32_t group = uint32_t(bytes[i]) << 16 | (rest == 2 ? uint32_t(bytes[i + 1]) << 8 : 0);
        text += kBase64Alphabet[group >> 18];
        text += kBase64Alphabet[(group >> 12) & 63];
        text += rest == 2 ? kBase64Alphabet[(group >> 6) & 63] : '=';
        text += '=';
    }
    return text;
}

std::string base64_decode(const std::string& text) {
    std::string bytes;
    bytes.reserve(text.size() / 4 * 3 + 2);
    uint32_t group = 0;
    int count = 0;
    for (unsigned char c : text) {
        int value = base64Value(c);
        // Stops instead of skipping, so a line break inside the text also ends the decoding; the
        // bytes decoded so far are kept.
        if (value < 0) break;
        group = group << 6 | static_cast<uint32_t>(value);
        if (++count == 4) {
            // The cast keeps the low eight bits, so the higher bits of the shifted group need no
            // mask.
            bytes += static_cast<char>(group >> 16);
            bytes += static_cast<char>(group >> 8);
            bytes += static_cast<char>(group);
            group = 0;
            count = 0;
        }
    }
    // k characters carry 6k bits: k - 1 whole bytes, the left-over bits are dropped.
    if (count == 2) {
        // "TQ" gives 19 << 6 | 16 = 1232, and 1232 >> 4 = 77, the byte 0x4D.
        bytes += static_cast<char>(group >> 4);
    } else if (count == 3) {
        bytes += static_cast<char>(group >> 10);
        bytes += static_cast<char>(group >> 2);
    }
    return bytes;
}

// ---- 2. MD5 (RFC 1321) -------------------------------------------------------------------------

namespace {

// Per-round shift amounts, and the sine-derived constants floor(abs(sin(i + 1)) * 2^32).
constexpr uint32_t kShift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                                 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                                 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                                 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};
constexpr uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

// n must lie between 1 and 31, since a shift by 32 bits is undefined; the entries of kShift run
// from 4 to 23.
constexpr uint32_t rotateLeft(uint32_t x, uint32_t n) {
    return (x << n) | (x >> (32 - n));
}

}  // namespace

MD5::MD5() : m_state{0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476} {}

// The delegated constructor sets the starting state before the body hashes the text.
MD5::MD5(const std::string& text) : MD5() {
    update(text.data(), text.size());
    finalize();
}

void MD5::update(const char* bytes, size_t length) {
    update(reinterpret_cast<const unsigned char*>(bytes), length);
}

void MD5::update(const unsigned char* bytes, size_t length) {
    if (m_finalized || length == 0) return;
    // The bytes waiting in the buffer follow from the total, so no second counter is kept. This
    // must be read before the new length is added.
    size_t used = static_cast<size_t>(m_length % 64);
    m_length += length;
    if (used > 0) {
        // Completes the waiting block first. With 60 bytes waiting and 10 arriving, 4 fill the
        // block, it is hashed, and the other 6 go to the start of the buffer.
        size_t take = std::min(length, 64 - used);
        std::memcpy(m_buffer.data() + used, bytes, take);
        bytes += take;
        length -= take;
        if (used + take < 64) return;
        transform(m_buffer.data());
    }
    // Whole blocks are hashed straight from the caller's memory, without a copy.
    for (; length >= 64; bytes += 64, length -= 64)
        transform(bytes);
    if (length > 0) std::memcpy(m_buffer.data(), bytes, length);
}

MD5& MD5::finalize() {
    if (m_finalized) return *this;
    // Padding: one 1 bit, zeros up to 56 bytes modulo 64, then the length in bits, little-endian.
    const uint64_t bitLength = m_length * 8;
    // The elements not listed are zero. 64 bytes are enough, because the longest padding, with 56
    // bytes waiting, is 120 - 56 = 64.
    static constexpr uint8_t kPadding[64] = {0x80};
    const size_t used = static_cast<size_t>(m_length % 64);
    // At least one byte is always added: 3 waiting bytes take 53, and 60 take 60, which runs into
    // another block. update also raises m_length, so the bit length has to be taken before this
    // call.
    update(kPadding, used < 56 ? 56 - used : 120 - used);
    uint8_t lengthBytes[8];
    for (int i = 0; i < 8; ++i)
        lengthBytes[i] = static_cast<uint8_t>(bitLength >> (8 * i));
    // These eight bytes fill the block exactly, so update hashes it and the state is final.
    update(lengthBytes, 8);
    for (int i = 0; i < 16; ++i)
        m_digest[i] = static_cast<uint8_t>(m_state[i / 4] >> (8 * (i % 4)));
    // Set only now, because update ignores its bytes once this is true and the padding would be
    // lost.
    m_finalized = true;
    m_buffer.fill(0);
    return *this;
}

std::string MD5::hexdigest() const {
    if (!m_finalized) return {};
    std::string hex;
    hex.reserve(32);
    for (uint8_t byte : m_digest) {
        hex += kHexLower[byte >> 4];
        hex += kHexLower[byte & 15];
    }
    return hex;
}

void MD5::transform(const uint8_t block[64]) {
    uint32_t x[16];
    for (int i = 0; i < 16; ++i) {
        // Builds each word from single bytes, lowest first, so the result depends on neither the
        // machine's byte order nor the block's alignment: 01 02 03 04 becomes 0x04030201.
        x[i] = uint32_t(block[i * 4]) | uint32_t(block[i * 4 + 1]) << 8 | uint32_t(block[i * 4 + 2]) << 16 |
               uint32_t(block[i * 4 + 3]) << 24;
    }
    uint32_t a = m_state[0], b = m_state[1], c = m_state[2], d = m_state[3];
    for (int i = 0; i < 64; ++i) {
        uint32_t f;
        int g;
        if (i < 16) {
            f = (b & c) | (~b & d);
            g = i;
        } else if (i < 32) {
            f = (d & b) | (~d & c);
            // Each round reads all sixteen words once, in its own order; this one starts with 1,
            // 6, 11, 0.
            g = (5 * i + 1) % 16;
        } else if (i < 48) {
            f = b ^ c ^ d;
            g = (3 * i + 5) % 16;
        } else {
            f = c ^ (b | ~d);
            g = (7 * i) % 16;
        }
        // Needs the old a, so it comes before the four variables change places. The unsigned sums
        // wrap modulo 2^32, as MD5 requires.
        const uint32_t rotated = rotateLeft(a + f + kSine[i] + x[g], kShift[i]);
        a = d;
        d = c;
        c = b;
        // b still holds its old value here, already copied to c.
        b += rotated;
    }
    m_state[0] += a;
    m_state[1] += b;
    m_state[2] += c;
    m_state[3] += d;
}

std::string md5(const std::string& text) {
    return MD5(text).hexdigest();
}

// ---- 3. The session cookie ---------------------------------------------------------------------

void captureCookie(const std::string& rawHeaders) {
    constexpr std::string_view kSetCookie = "Set-Cookie:";
    if (rawHeaders.size() <= 10) return;
    const size_t found = rawHeaders.find(kSetCookie);
    if (found == std::string::npos) return;
    const size_t start = found + kSetCookie.size();
    // npos is the largest size_t, so min picks whichever end exists, and gives npos only when
    // neither does. "Set-Cookie: a=1; Path=/" yields " a=1"; a ";" on a later line loses to the
    // line end.
    const size_t end = std::min(rawHeaders.find(';', found + 1), rawHeaders.find_first_of("\r\n", start));
    g_strCookie = rawHeaders.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// ---- 4. Percent-encoding -----------------------------------------------------------------------

std::string percentEncode(std::string_view text) {
    std::string encoded;
    encoded.reserve(text.size());
    // Bytes are read as unsigned, so those above 127 give valid digit indexes: C3 A9 becomes
    // "%C3%A9". A "%" is encoded too, so encoding a text twice changes it again.
    for (unsigned char c : text) {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            encoded += static_cast<char>(c);
        } else {
            encoded += '%';
            encoded += kHexUpper[c >> 4];
            encoded += kHexUpper[c & 15];
        }
    }
    return encoded;
}
