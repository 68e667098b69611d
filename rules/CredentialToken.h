// The credential token of the login: the portal and the client build it from the same salt, name
// and password, so the password itself never travels. The dev server verifies it with the same code.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace credential {

// The token bit permutation P: output bit i is input bit kBitSource[i]. Shared with the portal; the
// salt of the configuration document and every byte of the scrambled token go through it.
uint8_t permute(uint8_t byte);
uint8_t unpermute(uint8_t byte);

// Bytes below 0x80 through the C-locale lower-case mapping; bytes from 0x80 up unchanged.
std::string lowerName(const std::string& name);

// The configuration's "url"/"android" text: base64 of the salt bytes, each scrambled by unpermute
// so that permute (the client's step) gives the salt back.
std::string scrambleSalt(const std::string& salt);
// The salt bytes of that text (base64 decode, then permute each byte).
std::string unscrambleSalt(const std::string& scrambled);

// D = MD5(W + MD5(salt) + lowered name), W being the MD5 hex of the password (the verifier a
// portal keeps instead of the password).
std::string digestFromVerifier(const std::string& salt, const std::string& loweredName,
                               const std::string& passwordVerifier);

// T = D "-" lowered name. With an offset (1 to 99) T is scrambled byte by byte, P((t + k) mod 256),
// the offset byte appended and the whole base64-encoded; offset 0 gives T in the clear.
std::string buildToken(const std::string& salt, const std::string& name, const std::string& password,
                       int offset);

struct DecodedToken {
    std::string digest;       // D, 32 hexadecimal digits
    std::string loweredName;  // the name after the dash
    int offset = 0;
};

// Undoes the scramble of a token built with an offset from 1 to 99; none for anything else.
std::optional<DecodedToken> decodeToken(const std::string& token);

// True when the token names `loweredName` and carries the digest of that verifier under the salt.
bool verifyToken(const std::string& token, const std::string& salt, const std::string& loweredName,
                 const std::string& passwordVerifier);

}  // namespace credential
