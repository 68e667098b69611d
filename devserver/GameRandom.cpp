/*
 * Produces a repeatable sequence of 32-bit numbers from a game name and a seed. The constructor
 * hashes both into the cipher key, next hands out the key stream word by word, and below narrows a
 * word to a range.
 */
#include "devserver/GameRandom.h"

#include <openssl/evp.h>
#include <openssl/sha.h>

#include <cstring>
#include <stdexcept>
#include <string>

namespace devserver {

void GameRandom::CipherFree::operator()(evp_cipher_ctx_st* context) const {
    EVP_CIPHER_CTX_free(context);
}

GameRandom::GameRandom(std::string_view game, uint64_t seed) : m_cipher(EVP_CIPHER_CTX_new()) {
    std::string material = "vantor ";
    material += game;
    // The seed goes in lowest byte first, whatever the machine's byte order. Any change to this
    // material changes every sequence.
    for (int shift = 0; shift < 64; shift += 8)
        material.push_back(static_cast<char>((seed >> shift) & 0xff));
    unsigned char key[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(material.data()), material.size(), key);
    const unsigned char counterAndNonce[16] = {};  // the key serves this one stream
    if (!m_cipher || EVP_EncryptInit_ex(m_cipher.get(), EVP_chacha20(), nullptr, key, counterAndNonce) != 1)
        throw std::runtime_error("ChaCha20 is not available");
}

GameRandom::~GameRandom() = default;

uint32_t GameRandom::next() {
    // m_used starts at the block size, so the first call fills the block too.
    if (m_used == m_block.size()) {
        // The key stream is the cipher of zeros.
        static const unsigned char zeros[sizeof m_block] = {};
        unsigned char stream[sizeof m_block];
        int written = 0;
        if (EVP_EncryptUpdate(m_cipher.get(), stream, &written, zeros, sizeof zeros) != 1 ||
            written != static_cast<int>(sizeof stream))
            throw std::runtime_error("ChaCha20 failed");
        std::memcpy(m_block.data(), stream, sizeof stream);
        m_used = 0;
    }
    return m_block[m_used++];
}

uint32_t GameRandom::below(uint32_t bound) {
    // For bound 10 the limit is 4294967290, and the six values from there up are redrawn. A bound
    // of 0 would divide by zero.
    const uint32_t limit = UINT32_MAX - UINT32_MAX % bound;
    uint32_t value = next();
    while (value >= limit)
        value = next();
    return value % bound;
}

}  // namespace devserver
