/*
 * Checks the md5() shortcut and the MD5 class against published digests and against the md5sum
 * program. Known texts come first, then the life cycle of an MD5 object fed by update and closed
 * by finalize, then random bytes hashed both whole and in pieces. The comparison with md5sum needs
 * a shell that finds that program and a writable temporary directory.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "net/Encoding.h"

namespace {

// Each text goes through both the free function and the one-step constructor, whose object is
// already finalized and so has a digest at once.
TEST(Md5, Rfc1321TestSuite) {
    const std::vector<std::pair<std::string, std::string>> suite = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& [text, digest] : suite) {
        EXPECT_EQ(md5(text), digest) << '"' << text << '"';
        EXPECT_EQ(MD5(text).hexdigest(), digest);
    }
}

// Before finalize the hex digest is an empty string. Afterwards a further update and a second
// finalize change nothing: the digest remains that of "abc", not of "abcmore".
TEST(Md5, DigestExistsOnlyOnceFinalizedAndThenStaysFixed) {
    MD5 digest;
    EXPECT_EQ(digest.hexdigest(), "");
    digest.update("ab", 2);
    EXPECT_EQ(digest.hexdigest(), "");
    digest.update("c", 1);
    EXPECT_EQ(digest.finalize().hexdigest(), "900150983cd24fb0d6963f7d28e17f72");
    digest.update("more", 4);
    digest.finalize();
    EXPECT_EQ(digest.hexdigest(), "900150983cd24fb0d6963f7d28e17f72");
}

// The digest of the bytes by coreutils' md5sum, a peer we did not write.
std::string md5sumOf(const std::string& bytes) {
    // The process id in the name keeps test processes running side by side from overwriting each
    // other's file.
    const auto path = std::filesystem::temp_directory_path() / ("vantor-md5-" + std::to_string(::getpid()));
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // md5sum opens the file.
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    std::string output;
    // If the pipe cannot be opened the output stays empty, and the caller's check for 32
    // characters reports it.
    if (FILE* pipe = ::popen(("md5sum '" + path.string() + "'").c_str(), "r")) {
        char buffer[128];
        while (std::fgets(buffer, sizeof buffer, pipe))
            output += buffer;
        ::pclose(pipe);
    }
    std::filesystem::remove(path);
    // md5sum prints the digest, blanks and the file name; the part before the first blank is the
    // digest.
    return output.substr(0, output.find(' '));
}

// Lengths around the padding boundaries (55/56 bytes leave room for the length or not; 64 fills a
// block), in one piece and fed in random pieces.
TEST(Md5, MatchesMd5sumOnRandomBinaryInputs) {
    // The fixed seed gives the same bytes and the same cuts on each run, so a failure can be
    // repeated.
    std::mt19937 random(1321);
    const std::vector<size_t> lengths = {0,   1,   3,   54,  55,  56,  57,  63,  64,  65,   119,
                                         120, 121, 127, 128, 129, 183, 184, 191, 192, 1000, 4099};
    for (size_t length : lengths) {
        std::string bytes(length, '\0');
        for (auto& b : bytes)
            b = static_cast<char>(random());
        const std::string expected = md5sumOf(bytes);
        ASSERT_EQ(expected.size(), 32u) << "md5sum did not run";

        EXPECT_EQ(md5(bytes), expected) << "length " << length;
        MD5 pieces;
        for (size_t at = 0; at < length;) {
            // Pieces run from 0 to 69 bytes, so some updates can be empty and some longer than a
            // 64-byte block. An empty piece leaves `at` where it was and the loop draws again;
            // length 0 makes no update at all.
            size_t piece = std::min<size_t>(length - at, random() % 70);
            pieces.update(reinterpret_cast<const unsigned char*>(bytes.data()) + at, piece);
            at += piece;
        }
        EXPECT_EQ(pieces.finalize().hexdigest(), expected) << "length " << length << " in pieces";
    }
}

}  // namespace
