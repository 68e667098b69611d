#include "devserver/TaiXiuRules.h"

#include <openssl/evp.h>
#include <openssl/sha.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "devserver/Store.h"
#include "net/ProtocolNames.h"

namespace devserver::taixiu {

namespace {

constexpr Limits kBitLimits{10, 50'000'000, 10'000'000};
constexpr Limits kBacLimits{1'000, 500'000'000, 100'000'000};

}  // namespace

const Limits* limitsOf(int currency) {
    if (currency == kBit) return &kBitLimits;
    if (currency == kBac) return &kBacLimits;
    return nullptr;
}

void DiceSource::CipherFree::operator()(evp_cipher_ctx_st* context) const {
    EVP_CIPHER_CTX_free(context);
}

DiceSource::DiceSource(uint64_t seed) : m_cipher(EVP_CIPHER_CTX_new()) {
    // The key: SHA-256 of a label, the seed and the game id, so that the other games' sources drawn
    // from the same seed never share this stream.
    std::string material = "vantor dice key";
    for (int shift = 0; shift < 64; shift += 8)
        material.push_back(static_cast<char>((seed >> shift) & 0xff));
    material += std::to_string(minigame::kTaiXiu.id);
    unsigned char key[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(material.data()), material.size(), key);
    const unsigned char counterAndNonce[16] = {};
    if (!m_cipher || EVP_EncryptInit_ex(m_cipher.get(), EVP_chacha20(), nullptr, key, counterAndNonce) != 1)
        throw std::runtime_error("the dice's cipher does not start");
}

int DiceSource::face() {
    for (;;) {
        if (m_used == m_block.size()) {
            // The key stream: the cipher applied to zeros.
            const std::array<unsigned char, 256> zeros{};
            int written = 0;
            EVP_EncryptUpdate(m_cipher.get(), m_block.data(), &written, zeros.data(),
                              static_cast<int>(zeros.size()));
            m_used = 0;
        }
        const unsigned char byte = m_block[m_used++];
        // 252 is the largest multiple of 6 a byte holds: bytes above it would favour low faces.
        if (byte < 252) return byte % 6 + 1;
    }
}

Dice DiceSource::roll() {
    Dice dice;
    for (int& face : dice.faces)
        face = this->face();
    return dice;
}

int64_t prizeFor(int64_t stake) {
    return stake + stake * (100 - kEdgePercent) / 100;
}

std::vector<Settlement> settle(const std::vector<Bet>& bets, int winner, int64_t cover) {
    int64_t total[3] = {};
    for (const Bet& bet : bets)
        total[bet.side] += bet.amount;
    const int heavier = total[kTai] > total[kXiu] ? kTai : kXiu;
    int64_t excess = std::max<int64_t>(0, total[heavier] - total[3 - heavier] - cover);
    std::vector<Settlement> settled(bets.size());
    for (size_t i = bets.size(); i-- > 0;) {
        if (bets[i].side != heavier || excess == 0) continue;
        settled[i].refund = std::min(bets[i].amount, excess);
        excess -= settled[i].refund;
    }
    for (size_t i = 0; i < bets.size(); ++i)
        if (bets[i].side == winner) settled[i].prize = prizeFor(bets[i].amount - settled[i].refund);
    return settled;
}

}  // namespace devserver::taixiu
