/*
 * Builds, decodes and checks login tokens, and scrambles the salt they depend on. buildToken
 * lower-cases the name, digests it with the salt and the password's MD5 and, for a nonzero offset,
 * shifts, permutes and base64-encodes the text; decodeToken runs those steps backwards.
 * verifyToken decodes a token and recomputes the digest from the verifier through the same
 * digestFromVerifier, so building and checking share one recipe. The functions hold no state
 * beyond the constant bit table.
 */
#include "rules/CredentialToken.h"

#include <array>

#include "net/Encoding.h"

namespace credential {

namespace {

// A fixed shuffle of the eight bit positions; any change breaks every login against the portal.
constexpr std::array<int, 8> kBitSource = {5, 2, 7, 0, 3, 6, 1, 4};

}  // namespace

// Output bit 0 comes from input bit 5, so 0x20 becomes 0x01.
uint8_t permute(uint8_t byte) {
    uint8_t out = 0;
    for (int i = 0; i < 8; ++i)
        if (byte & (1u << kBitSource[i])) out |= static_cast<uint8_t>(1u << i);
    return out;
}

// Reads the same table in the other direction, so it must stay the exact inverse of permute: 0x01
// goes back to 0x20.
uint8_t unpermute(uint8_t byte) {
    uint8_t out = 0;
    for (int i = 0; i < 8; ++i)
        if (byte & (1u << i)) out |= static_cast<uint8_t>(1u << kBitSource[i]);
    return out;
}

std::string lowerName(const std::string& name) {
    std::string out = name;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string scrambleSalt(const std::string& salt) {
    std::string bytes = salt;
    for (char& c : bytes)
        c = static_cast<char>(unpermute(static_cast<uint8_t>(c)));
    return base64_encode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

std::string unscrambleSalt(const std::string& scrambled) {
    std::string bytes = base64_decode(scrambled);
    for (char& c : bytes)
        c = static_cast<char>(permute(static_cast<uint8_t>(c)));
    return bytes;
}

std::string digestFromVerifier(const std::string& salt, const std::string& loweredName,
                               const std::string& passwordVerifier) {
    return md5(passwordVerifier + md5(salt) + loweredName);
}

std::string buildToken(const std::string& salt, const std::string& name, const std::string& password,
                       int offset) {
    const std::string lowered = lowerName(name);
    std::string token = digestFromVerifier(salt, lowered, md5(password)) + "-" + lowered;
    if (offset == 0) return token;
    // The dash is scrambled along with the rest: with offset 1, 0x2d becomes 0x2e and permutes to
    // 0x53.
    for (char& c : token)
        c = static_cast<char>(permute(static_cast<uint8_t>((static_cast<uint8_t>(c) + offset) & 0xff)));
    token.push_back(static_cast<char>(offset));
    return base64_encode(reinterpret_cast<const unsigned char*>(token.data()), token.size());
}

std::optional<DecodedToken> decodeToken(const std::string& token) {
    std::string bytes = base64_decode(token);
    // 32 digits, the dash, at least one name byte and the offset byte.
    if (bytes.size() < 35) return std::nullopt;
    const int offset = static_cast<uint8_t>(bytes.back());
    if (offset < 1 || offset > 99) return std::nullopt;
    // The offset byte was appended unscrambled, so it has to go before the loop undoes the others.
    bytes.pop_back();
    for (char& c : bytes)
        c = static_cast<char>((unpermute(static_cast<uint8_t>(c)) - offset) & 0xff);
    // At least 34 bytes remain after the pop, so index 32 exists and the name after the dash has
    // at least one byte.
    if (bytes[32] != '-') return std::nullopt;
    DecodedToken decoded;
    decoded.digest = bytes.substr(0, 32);
    decoded.loweredName = bytes.substr(33);
    decoded.offset = offset;
    return decoded;
}

bool verifyToken(const std::string& token, const std::string& salt, const std::string& loweredName,
                 const std::string& passwordVerifier) {
    const auto decoded = decodeToken(token);
    if (!decoded || decoded->loweredName != loweredName) return false;
    const std::string expected = digestFromVerifier(salt, loweredName, passwordVerifier);
    // Equal sizes keep the index of the loop below inside both strings.
    if (decoded->digest.size() != expected.size()) return false;
    // Every byte is compared, so the time taken tells nothing about how much of the digest matched.
    unsigned difference = 0;
    for (size_t i = 0; i < expected.size(); ++i)
        difference |= static_cast<unsigned char>(decoded->digest[i] ^ expected[i]);
    return difference == 0;
}

}  // namespace credential
