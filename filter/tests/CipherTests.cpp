// The password encryption, checked against the openssl command line.
#include "AES256Cipher.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

using strandle_test::opensslPasswordText;

// One input set; base64Length is the expected text length without its terminator.
struct CipherCase {
    std::string name;
    std::string key;
    std::string password;
    std::size_t base64Length;
};

TEST(ExchangeAES256Cipher, MatchesOpensslAndPadsToWholeBlocks) {
    const CipherCase cases[] = {
        {"alice", "", "", 24},  // one block of padding
        {"alice", "", "s3cret", 24},
        {"alice", "", std::string(16, 'p'), 44},                       // 32 bytes of ciphertext
        {"bob", "queue key 0123456789abcdefghijkl", "pass word", 24},  // 32-byte key text
        {"", "", "only the key", 24},
        {std::string(128, 'n'), "k", std::string(128, 'q'), 192},  // the longest inputs
    };
    for (const CipherCase& c : cases) {
        std::array<char, 256> out{};
        const int needed =
            exchangeAES256Cipher(c.name.c_str(), c.password.c_str(), c.key.c_str(), out);
        // Padding adds 1 to 16 bytes, so a full last block gains another one: 6 password bytes
        // give 16, 16 give 32 and 128 give 144.
        const std::size_t cipherLength = (c.password.size() / 16 + 1) * 16;
        // The reported size is an estimate that covers text and terminator, not the exact length.
        // For 32 cipher bytes it is 4 * 32 / 3 + 4 = 46, while the text takes 44 + 1.
        EXPECT_EQ(needed, static_cast<int>(4 * cipherLength / 3 + 4)) << c.name;
        const std::string text(out.data());
        EXPECT_EQ(text.size(), c.base64Length) << c.name;
        EXPECT_EQ(text, opensslPasswordText(c.name, c.key, c.password)) << c.name;
    }
}

TEST(ExchangeAES256Cipher, EmptyPasswordEndsInPadding) {
    std::array<char, 256> out{};
    exchangeAES256Cipher("alice", "", "", out);
    const std::string text(out.data());
    ASSERT_EQ(text.size(), 24u);
    // The 16 cipher bytes are five groups of three and one byte over, and a single left-over byte
    // encodes as two characters and "==".
    EXPECT_EQ(text.substr(22), "==");
}

TEST(ExchangeAES256Cipher, TooSmallOrMissingAreaGetsTheNeededSizeOnly) {
    std::array<char, 24> small{};
    small.fill('x');
    // 16 bytes of ciphertext need 4 * 16 / 3 + 4 = 25 bytes.
    EXPECT_EQ(exchangeAES256Cipher("alice", "pw", "", small), 25);
    // The 24 characters would fit here but their terminator would not, so the call must leave the
    // area untouched.
    EXPECT_EQ(small[0], 'x');
    EXPECT_EQ(exchangeAES256Cipher("alice", "pw", "", std::span<char>()), 25);

    std::array<char, 25> exact{};
    EXPECT_EQ(exchangeAES256Cipher("alice", "pw", "", exact), 25);
    EXPECT_EQ(std::string(exact.data()), opensslPasswordText("alice", "", "pw"));
}

}  // namespace
