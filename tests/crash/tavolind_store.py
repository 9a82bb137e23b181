"""An independent reader of a Tavolind data folder for the crash test: opens the encryption header with
the app password, decrypts encrypted column values and stored files, and answers word-index searches from
the word list and the mapping table. Written from the stored formats alone (Python 'cryptography')."""
import base64
import hashlib
import hmac
import os
import sqlite3

from cryptography.hazmat.primitives import hashes
from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes
from cryptography.hazmat.primitives.kdf.pbkdf2 import PBKDF2HMAC


def _aes(algorithm_mode, data, encrypt=False):
    c = Cipher(*algorithm_mode)
    ctx = c.encryptor() if encrypt else c.decryptor()
    return ctx.update(data) + ctx.finalize()


def _tag(key, *parts):
    return hmac.new(key, b"".join(parts), hashlib.sha256).digest()[:16]


def _derive(password, salt):
    stretched = PBKDF2HMAC(hashes.SHA256(), 32, salt, 2 ** (salt[4] % 32)).derive(password.encode("utf-8"))
    return hmac.new(stretched, salt, hashlib.sha512).digest()


def open_header(header, password):
    """The KEK of an 80-byte header, or None when the password does not open it."""
    derived = _derive(password, header[:32])
    if not hmac.compare_digest(_tag(derived[32:], header[:64]), header[64:80]):
        return None
    return _aes((algorithms.AES(derived[:32]), modes.CBC(bytes(16))), header[32:64])


def make_header(kek, password, exponent):
    """A header wrapping KEK under PASSWORD with 2^EXPONENT iterations, as older versions wrote them."""
    salt = bytes([0]) + b"Ozk" + bytes([exponent]) + os.urandom(27)
    derived = _derive(password, salt)
    header = salt + _aes((algorithms.AES(derived[:32]), modes.CBC(bytes(16))), kek, encrypt=True)
    return header + _tag(derived[32:], header)


def meta_value(db_path, tag):
    con = sqlite3.connect(db_path)
    try:
        row = con.execute("select value from meta where tag = ?", (tag,)).fetchone()
        return row[0] if row else None
    finally:
        con.close()


class Store:
    """One data folder (base/data/) opened with its password."""

    _keks = {}

    def __init__(self, data_dir, password):
        self.data_dir = data_dir
        header = bytes.fromhex(meta_value(os.path.join(data_dir, "meta.s3db"), "GLOBALHEADER"))
        if header not in Store._keks:
            Store._keks[header] = open_header(header, password)
        self.kek = Store._keks[header]
        if self.kek is None:
            raise ValueError("the password does not open the header")
        self.cek = _tag(self.kek, b"CEK")
        self.cak = _tag(self.kek, b"CAK")

    def text(self, value):
        """The plain text of an encrypted column value; other values as they are."""
        if not isinstance(value, str) or len(value) < 64:
            return value
        try:
            raw = base64.b64decode(value, validate=True)
        except ValueError:
            return value
        if len(raw) < 48 or (len(raw) - 16) % 16 != 0 or not hmac.compare_digest(_tag(self.cak, raw[:-16]), raw[-16:]):
            return value
        plain = _aes((algorithms.AES(self.cek), modes.CBC(raw[:16])), raw[16:-16])
        return plain[: -plain[-1]].decode("utf-8")

    def file(self, path, key):
        """(content, authentic) of an encrypted file bound to KEY, or None when it is no encrypted file."""
        with open(path, "rb") as f:
            data = f.read()
        if len(data) < 80 or data[76:80] != b"\x00Ozk":
            return None
        keys = _aes((algorithms.AES(self.kek), modes.CBC(data[16:32])), data[32:64])
        content = _aes((algorithms.AES(keys[:16]), modes.CTR(data[64:80])), data[80:])
        return content, hmac.compare_digest(_tag(keys[16:], key.encode("utf-8"), data[16:80], data[80:]), data[:16])

    def instance_db(self, instance):
        return sqlite3.connect(os.path.join(self.data_dir, instance + ".s3db"))

    def search(self, instance, fragment):
        """The objects (type, ID) whose words contain FRAGMENT, ignoring case."""
        content, _ = self.file(os.path.join(self.data_dir, instance, "Wordlist.txt"), instance)
        wanted = fragment.upper()
        ids = []
        for line in content.decode("cp1252").splitlines():
            word, _, number = line.rpartition("=")
            if wanted in word.upper():
                ids.append(int(number))
        con = self.instance_db(instance)
        try:
            found = set()
            for start in range(0, len(ids), 500):
                part = ids[start:start + 500]
                found.update(con.execute(
                    "select objecttype, objectid from wordobjectmapping where wordid in (%s)"
                    % ",".join("?" * len(part)), part).fetchall())
            return found
        finally:
            con.close()


    def posting_block_faults(self, instance):
        """Where the posting blocks disagree with the mapping table: for every block not marked stale, the
        (type, ID) of each word's objects (64 word IDs per block; 65 little-endian offsets, then dictionary
        numbers) against the table's rows; a word ID with rows needs a block row (stale or not). Empty
        when they agree or were never built."""
        con = self.instance_db(instance)
        try:
            if not con.execute("select 1 from meta where tag = 'WORDPOSTINGBLOCKS' and value = '1'").fetchone():
                return []
            objects = {n: (t, i) for n, t, i in con.execute("select number, objecttype, objectid from wordpostingobject")}
            blocks = {b: (data, stale) for b, data, stale in con.execute("select block, objects, stale from wordpostingblock")}
            table = {}
            for word, kind, obj in con.execute("select wordid, objecttype, objectid from wordobjectmapping"):
                table.setdefault(word, set()).add((kind, obj))
            faults = ["word %d without a block" % w for w in table if (w >> 6) not in blocks]
            for block, (data, stale) in blocks.items():
                if stale:
                    continue
                numbers = [int.from_bytes(data[k:k + 4], "little") for k in range(0, len(data), 4)]
                if len(numbers) < 65 or numbers[64] != len(numbers) - 65:
                    faults.append("block %d malformed" % block)
                    continue
                for slot in range(64):
                    word = block * 64 + slot
                    got = {objects.get(n) for n in numbers[65 + numbers[slot]:65 + numbers[slot + 1]]}
                    if got != table.get(word, set()):
                        faults.append("word %d: block %s, table %s" % (word, sorted(got, key=repr)[:3],
                                                                         sorted(table.get(word, set()))[:3]))
            return faults
        finally:
            con.close()


def encrypt_file(kek, content, key):
    """An encrypted file of CONTENT bound to KEY (the internal file name), as the program writes them."""
    header = bytearray(os.urandom(64))
    header[60:64] = b"\x00Ozk"
    data_key, auth_key = bytes(header[16:32]), bytes(header[32:48])
    header[16:48] = _aes((algorithms.AES(kek), modes.CBC(bytes(header[0:16]))), bytes(header[16:48]), encrypt=True)
    ciphertext = _aes((algorithms.AES(data_key), modes.CTR(bytes(header[48:64]))), content, encrypt=True)
    return _tag(auth_key, key.encode("utf-8"), bytes(header), ciphertext) + bytes(header) + ciphertext
