// The random source of the dev server's games: the key stream of ChaCha20 (OpenSSL), keyed by
// SHA-256 of the game's name and the server's seed. Cryptographic quality, the same --seed plays
// the same rounds, and two games drawing from one seed never share a stream.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

struct evp_cipher_ctx_st;  // OpenSSL's cipher context

namespace devserver {

class GameRandom {
public:
    GameRandom(std::string_view game, uint64_t seed);
    ~GameRandom();
    GameRandom(const GameRandom&) = delete;
    GameRandom& operator=(const GameRandom&) = delete;

    uint32_t next();
    // Uniform in [0, bound), bound > 0: the values past the last whole multiple of `bound` are
    // drawn again, so that the low results are not favoured.
    uint32_t below(uint32_t bound);

private:
    struct CipherFree {
        void operator()(evp_cipher_ctx_st* context) const;
    };
    std::unique_ptr<evp_cipher_ctx_st, CipherFree> m_cipher;
    std::array<uint32_t, 256> m_block{};
    size_t m_used = m_block.size();
};

}  // namespace devserver
