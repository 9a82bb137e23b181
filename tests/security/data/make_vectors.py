#!/usr/bin/env python3
"""Builds the reference files of the cipher tests independently of the C++ code (Python 'cryptography').

Run from this folder: python3 make_vectors.py. The "random" bytes come from a fixed seed, so the output
is reproducible. The C++ tests must open what this script writes.
"""
import base64
import hashlib
import hmac
import random

from cryptography.hazmat.primitives import hashes, padding
from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes
from cryptography.hazmat.primitives.kdf.pbkdf2 import PBKDF2HMAC

PASSWORD = "Kennwort für Tests"
TEXT = "Größe 📄 Sitzung am 12.03."
FILE_KEY = "c5\\m12\\docm7"
# 3000 bytes: enough counter blocks to carry into the second-lowest byte of the counter block.
FILE_CONTENT = bytes((i * 7 + 3) % 256 for i in range(3000))

rng = random.Random(4711)


def rand(n):
    return bytes(rng.randrange(256) for _ in range(n))


def aes(mode_cipher, data, encrypt=True):
    c = Cipher(*mode_cipher)
    ctx = c.encryptor() if encrypt else c.decryptor()
    return ctx.update(data) + ctx.finalize()


def tag(key, *parts):
    return hmac.new(key, b"".join(parts), hashlib.sha256).digest()[:16]


# Encryption header: version 0, "Ozk", exponent 15, 27 random bytes, wrapped KEK, tag.
salt = bytes([0]) + b"Ozk" + bytes([15]) + rand(27)
stretched = PBKDF2HMAC(hashes.SHA256(), 32, salt, 2 ** 15).derive(PASSWORD.encode("utf-8"))
derived = hmac.new(stretched, salt, hashlib.sha512).digest()
kek = rand(32)
wrapped = aes((algorithms.AES(derived[:32]), modes.CBC(bytes(16))), kek)
header = salt + wrapped
header += tag(derived[32:], header)

cek = tag(kek, b"CEK")
cak = tag(kek, b"CAK")

# Encrypted text: IV, AES-128-CBC with PKCS#7, tag.
iv = rand(16)
padder = padding.PKCS7(128).padder()
plain = padder.update(TEXT.encode("utf-8")) + padder.finalize()
body = iv + aes((algorithms.AES(cek), modes.CBC(iv)), plain)
text = base64.b64encode(body + tag(cak, body)).decode("ascii")

# A text with a valid tag whose plaintext ends in an invalid padding byte (0).
iv = rand(16)
body = iv + aes((algorithms.AES(cek), modes.CBC(iv)), b"Kein Padding...\x00")
bad_padding_text = base64.b64encode(body + tag(cak, body)).decode("ascii")

# Encrypted file: tag, wrap IV, wrapped data and authentication key, counter block ending in 0 "Ozk".
fh = bytearray(rand(64))
fh[60:64] = bytes([0]) + b"Ozk"
data_key, auth_key = bytes(fh[16:32]), bytes(fh[32:48])
fh[16:48] = aes((algorithms.AES(kek), modes.CBC(bytes(fh[0:16]))), bytes(fh[16:48]))
ciphertext = aes((algorithms.AES(data_key), modes.CTR(bytes(fh[48:64]))), FILE_CONTENT)
encrypted_file = tag(auth_key, FILE_KEY.encode("utf-8"), bytes(fh), ciphertext) + bytes(fh) + ciphertext

with open("reference_header.hex", "w") as f:
    f.write(header.hex().upper() + "\n")
with open("reference_text.txt", "w") as f:
    f.write(text + "\n")
with open("reference_badpadding.txt", "w") as f:
    f.write(bad_padding_text + "\n")
with open("reference_file.ozk", "wb") as f:
    f.write(encrypted_file)
with open("reference_file.plain", "wb") as f:
    f.write(FILE_CONTENT)
