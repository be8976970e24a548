#include "AES256Cipher.h"

#include <nettle/aes.h>
#include <nettle/base64.h>
#include <nettle/cbc.h>
#include <nettle/sha2.h>

#include <cstdint>
#include <cstring>
#include <string.h>
#include <vector>

namespace {

constexpr std::size_t kBlock = AES_BLOCK_SIZE;

}  // namespace

void wipeSecret(void* area, std::size_t size) {
    if (area == nullptr || size == 0) {
        return;
    }
#ifdef __APPLE__
    memset_s(area, size, 0, size);
#else
    explicit_bzero(area, size);
#endif
}

int exchangeAES256Cipher(const char* name, const char* password, const char* key,
                         std::span<char> out) {
    // Key and initialisation vector: SHA-256 of the name followed by the key text; the whole
    // digest is the key, its first 16 bytes the initialisation vector.
    const char* nameText = name == nullptr ? "" : name;
    const char* keyText = key == nullptr ? "" : key;
    sha256_ctx digestContext;
    sha256_init(&digestContext);
    sha256_update(&digestContext, std::strlen(nameText),
                  reinterpret_cast<const std::uint8_t*>(nameText));
    sha256_update(&digestContext, std::strlen(keyText),
                  reinterpret_cast<const std::uint8_t*>(keyText));
    std::uint8_t digest[SHA256_DIGEST_SIZE];
    sha256_digest(&digestContext, sizeof(digest), digest);

    // PKCS#7: 1 to 16 bytes of padding, each holding the padding's length.
    const char* plain = password == nullptr ? "" : password;
    const std::size_t plainLength = std::strlen(plain);
    const std::size_t cipherLength = (plainLength / kBlock + 1) * kBlock;
    const int needed = static_cast<int>(4 * cipherLength / 3 + 4);
    if (out.data() == nullptr || static_cast<std::size_t>(needed) > out.size()) {
        wipeSecret(digest, sizeof(digest));
        return needed;
    }
    std::vector<std::uint8_t> block(cipherLength,
                                    static_cast<std::uint8_t>(cipherLength - plainLength));
    std::memcpy(block.data(), plain, plainLength);

    aes256_ctx cipherContext;
    aes256_set_encrypt_key(&cipherContext, digest);
    std::uint8_t iv[kBlock];
    std::memcpy(iv, digest, kBlock);
    std::vector<std::uint8_t> cipher(cipherLength);
    cbc_aes256_encrypt(&cipherContext, iv, cipherLength, cipher.data(), block.data());

    // Standard Base64 with "=" padding: 4 * ceil(n / 3) characters and a terminator, never
    // more than the needed size.
    char* text = out.data();
    base64_encode_raw(text, cipherLength, cipher.data());
    text[BASE64_ENCODE_RAW_LENGTH(cipherLength)] = '\0';

    wipeSecret(block.data(), block.size());
    wipeSecret(&cipherContext, sizeof(cipherContext));
    wipeSecret(digest, sizeof(digest));
    return needed;
}
