// AES256Cipher: module of the filter (being written).
