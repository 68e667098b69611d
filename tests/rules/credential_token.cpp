/*
 * Checks the credential token in both directions: building it from salt, name, password and
 * offset, then decoding or verifying it. The plain token made with offset 0 serves as the
 * reference for the scrambled ones, and the bit permutation and the scrambling of the salt are
 * tested by themselves.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "net/Encoding.h"
#include "rules/CredentialToken.h"

namespace {

TEST(CredentialToken, PermutationIsABijectionOfBitPositions) {
    std::set<int> images;
    // All 256 byte values are tried, so 256 different images prove that no two inputs collide.
    for (int byte = 0; byte < 256; ++byte) {
        const uint8_t image = credential::permute(static_cast<uint8_t>(byte));
        images.insert(image);
        EXPECT_EQ(credential::unpermute(image), byte);
        // Moving bits never changes how many are set.
        EXPECT_EQ(__builtin_popcount(image), __builtin_popcount(byte));
    }
    EXPECT_EQ(images.size(), 256u);
    EXPECT_NE(credential::permute(0x01), 0x01) << "the identity would scramble nothing";
}

TEST(CredentialToken, ScrambledTokenDecodesToThePlainTokenForEveryOffset) {
    const std::string salt = "muoi-hai-byte";
    const std::string plain = credential::buildToken(salt, "DemoUser", "m\xe1\xba\xadt kh\xe1\xba\xa9u", 0);
    // 32 digest characters, a dash and the eight letters of the lowered name make 41.
    ASSERT_EQ(plain.size(), 32u + 1 + 8);
    EXPECT_EQ(plain.substr(32), "-demouser");
    // Covers both ends of the scrambled range and its middle. The table in the next test refuses 0
    // and 100.
    for (int offset : {1, 2, 50, 98, 99}) {
        const std::string token =
            credential::buildToken(salt, "DemoUser", "m\xe1\xba\xadt kh\xe1\xba\xa9u", offset);
        const std::string bytes = base64_decode(token);
        // The last decoded byte carries the offset, which is how decodeToken() can undo the
        // scrambling without being told it.
        EXPECT_EQ(static_cast<uint8_t>(bytes.back()), offset);
        const auto decoded = credential::decodeToken(token);
        ASSERT_TRUE(decoded) << offset;
        EXPECT_EQ(decoded->digest + "-" + decoded->loweredName, plain);
        EXPECT_EQ(decoded->offset, offset);
    }
}

TEST(CredentialToken, VerifiesOnlyTheRightNameSaltAndPassword) {
    const std::string salt = "salt";
    // Verification works from the MD5 of the password and never needs the password itself.
    const std::string verifier = md5("secret1");
    const std::string token = credential::buildToken(salt, "Alice", "secret1", 17);
    struct Case {
        const char* name;
        std::string token, salt, lowered, verifier;
        bool accepted;
    };
    const Case cases[] = {
        {"right", token, salt, "alice", verifier, true},
        {"wrong password", token, salt, "alice", md5("secret2"), false},
        {"wrong salt", token, "other", "alice", verifier, false},
        {"other account", token, salt, "bob", verifier, false},
        {"offset 0 (clear)", credential::buildToken(salt, "Alice", "secret1", 0), salt, "alice", verifier,
         false},
        {"offset 100", credential::buildToken(salt, "Alice", "secret1", 100), salt, "alice", verifier, false},
        {"garbage", "!!!!", salt, "alice", verifier, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(credential::verifyToken(c.token, c.salt, c.lowered, c.verifier), c.accepted) << c.name;
}

TEST(CredentialToken, SaltSurvivesTheConfigurationScramble) {
    // The explicit length is needed because the leading zero byte would otherwise end the string
    // at once: 4 bytes plus the 5 of " salt" make 9.
    const std::string salt("\x00\x7f\x80\xff salt", 9);
    EXPECT_EQ(credential::unscrambleSalt(credential::scrambleSalt(salt)), salt);
    EXPECT_NE(base64_decode(credential::scrambleSalt(salt)), salt);
}

TEST(CredentialToken, LowersOnlyAsciiLetters) {
    // The last two bytes are a capital letter outside ASCII in UTF-8 and must stay unchanged.
    EXPECT_EQ(credential::lowerName("AbC_9\xc3\x90"), "abc_9\xc3\x90");
}

}  // namespace
