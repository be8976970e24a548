#include "AES256Cipher.h"

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <openssl/evp.h>
#include <openssl/sha.h>

namespace {

struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};

// AES-256-CBC with PKCS#7 padding; returns the ciphertext, empty when encryption fails.
std::vector<unsigned char> encrypt(const unsigned char* key, const unsigned char* iv,
                                   const unsigned char* plain, int plainLength) {
    std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree> context(EVP_CIPHER_CTX_new());
    if (!context) {
        return {};
    }
    std::vector<unsigned char> cipher(static_cast<std::size_t>(plainLength) + 16);
    int written = 0;
    int finalWritten = 0;
    if (EVP_EncryptInit_ex(context.get(), EVP_aes_256_cbc(), nullptr, key, iv) != 1 ||
        EVP_EncryptUpdate(context.get(), cipher.data(), &written, plain, plainLength) != 1 ||
        EVP_EncryptFinal_ex(context.get(), cipher.data() + written, &finalWritten) != 1) {
        return {};
    }
    cipher.resize(static_cast<std::size_t>(written + finalWritten));
    return cipher;
}

}  // namespace

int exchangeAES256Cipher(const char* name, const char* password, const char* key,
                         std::span<char> out) {
    const std::string digestInput =
        std::string(name == nullptr ? "" : name) + std::string(key == nullptr ? "" : key);
    std::array<unsigned char, SHA256_DIGEST_LENGTH> digest{};
    unsigned int digestLength = 0;
    std::vector<unsigned char> cipher;
    if (EVP_Digest(digestInput.data(), digestInput.size(), digest.data(), &digestLength,
                   EVP_sha256(), nullptr) == 1) {
        // The whole digest is the key; its first 16 bytes are the initialisation vector.
        const char* plain = password == nullptr ? "" : password;
        cipher =
            encrypt(digest.data(), digest.data(), reinterpret_cast<const unsigned char*>(plain),
                    static_cast<int>(std::strlen(plain)));
    }
    const int cipherLength = static_cast<int>(cipher.size());
    const int needed = 4 * cipherLength / 3 + 4;
    if (out.data() == nullptr || static_cast<std::size_t>(needed) > out.size()) {
        return needed;
    }
    // EVP_EncodeBlock writes 4 * ceil(n / 3) characters and a terminator, never more than
    // the needed size.
    EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), cipher.data(), cipherLength);
    return needed;
}
