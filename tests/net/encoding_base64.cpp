#include <gtest/gtest.h>
#include <sodium.h>

#include <random>
#include <string>
#include <vector>

#include "net/Encoding.h"

namespace {

std::string encode(const std::string& bytes) {
    return base64_encode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

TEST(Base64, Rfc4648TestVectorsBothWays) {
    const std::vector<std::pair<std::string, std::string>> vectors = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {std::string("\0\0\0", 3), "AAAA"},
        {"\xff\xff\xff", "////"},
        {"\xfb\xff", "+/8="},
    };
    for (const auto& [bytes, text] : vectors) {
        EXPECT_EQ(encode(bytes), text);
        EXPECT_EQ(base64_decode(text), bytes) << text;
    }
}

// libsodium's encoder is a peer we did not write.
TEST(Base64, EncodesRandomBytesLikeLibsodiumAndDecodesThemBack) {
    std::mt19937 random(4648);
    for (size_t length = 0; length < 200; ++length) {
        std::string bytes(length, '\0');
        for (auto& b : bytes)
            b = static_cast<char>(random());
        std::string reference(sodium_base64_encoded_len(length, sodium_base64_VARIANT_ORIGINAL), '\0');
        sodium_bin2base64(reference.data(), reference.size(),
                          reinterpret_cast<const unsigned char*>(bytes.data()), length,
                          sodium_base64_VARIANT_ORIGINAL);
        reference.resize(reference.size() - 1);  // its terminating zero

        ASSERT_EQ(encode(bytes), reference) << "length " << length;
        ASSERT_EQ(base64_decode(reference), bytes) << "length " << length;
    }
}

TEST(Base64, DecodeStopsAtPaddingOrAForeignCharacterAndDropsAShortTail) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Zm9v", "foo"},                 // four characters: three bytes
        {"Zm8=", "fo"},                  // three characters and "=": two bytes
        {"Zm8", "fo"},                   // three characters, no padding
        {"Zg", "f"},                     // two characters: one byte
        {"Z", ""},                       // a single character: nothing
        {"Zm9vY", "foo"},                // a single left-over character: nothing more
        {"Zm9v YmFy", "foo"},            // stops at a blank
        {"Zm9v\r\nYmFy", "foo"},         // stops at a line break
        {"Zm9vYg==Zm9v", "foob"},        // stops at the first "="
        {"=Zm9v", ""},                   // "=" first: nothing
        {"Zm9v-_", "foo"},               // the URL-safe alphabet is foreign here
        {"Zm9vYmFy\xc3\xa0", "foobar"},  // so is any byte above ASCII
        {std::string("Zm\0v", 4), "f"},  // and a zero byte
    };
    for (const auto& [text, bytes] : cases)
        EXPECT_EQ(base64_decode(text), bytes) << text;
}

}  // namespace
