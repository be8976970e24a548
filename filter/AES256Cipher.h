// Encryption of the printer login password: AES-256-CBC with PKCS#7 padding under a key and
// initialisation vector derived by SHA-256 from the login user name and the queue's key text,
// encoded in Base64.
#pragma once

#include <cstddef>
#include <span>

// Encrypts password and writes its Base64 text, terminated, into out. Returns the output size
// the result needs (4 * n / 3 + 4 for n bytes of ciphertext); when out is missing or smaller
// than that, nothing is written. A failed encryption counts as n = 0 (an empty text).
int exchangeAES256Cipher(const char* name, const char* password, const char* key,
                         std::span<char> out);

// Zeroes size bytes at area in a way the compiler does not leave out (for secrets).
void wipeSecret(void* area, std::size_t size);
