/*
 * Turns a document's page texts into the byte layout the header describes and back, and stores
 * that layout as an encrypted file beside the word file. Writing encodes the texts, hands the
 * plain bytes to the cipher's file writer and commits. Reading decrypts the whole file to memory
 * and decodes it, and turns every failure into false. Both zero the plain buffer once it is no
 * longer needed.
 */
#include "uPageTextFile.h"

#include "uEncryptionSupport.h"
#include "uSupport.h"

#include <QFileInfo>
#include <QtEndian>

namespace {
const QByteArray Magic("TVPT\x01\x00\x00\x00", 8);

void PutUInt32(QByteArray& AOut, quint32 AValue) {
    char bytes[4];
    qToLittleEndian(AValue, bytes);
    AOut.append(bytes, 4);
}

// Fails without moving APos when fewer than 4 bytes remain, so a truncated header or page entry
// makes the decoder reject the file.
bool GetUInt32(QByteArrayView ABytes, qsizetype& APos, quint32& AValue) {
    if (ABytes.size() - APos < 4)
        return false;
    AValue = qFromLittleEndian<quint32>(ABytes.data() + APos);
    APos += 4;
    return true;
}
} // namespace

QString PageTextFilename(const QString& AObjectFilename) { return AObjectFilename + QStringLiteral(".pt"); }

QByteArray EncodePageTexts(const TPageTexts& ATexts) {
    QByteArray out = Magic;
    // Example: PageCount 3 with one text, "ab" on page 2, gives 8 magic bytes, 4 + 4 for the two
    // counts, 4 + 4 for page and length, and 2 text bytes: 26 in all.
    PutUInt32(out, quint32(ATexts.PageCount));
    PutUInt32(out, quint32(ATexts.Pages.size()));
    for (const TPageText& page : ATexts.Pages) {
        const QByteArray text = page.Text.toUtf8();
        PutUInt32(out, quint32(page.Page));
        PutUInt32(out, quint32(text.size()));
        out.append(text);
    }
    return out;
}

bool DecodePageTexts(QByteArrayView ABytes, TPageTexts& ATexts) {
    ATexts = {};
    if (!ABytes.startsWith(QByteArrayView(Magic)))
        return false;
    qsizetype pos = Magic.size();
    quint32 pageCount = 0, count = 0;
    // The page count is capped at a million, and the stored pages cannot outnumber it, which
    // bounds how many entries the loop will try.
    if (!GetUInt32(ABytes, pos, pageCount) || !GetUInt32(ABytes, pos, count) || pageCount > 1000000 ||
        count > pageCount)
        return false;
    TPageTexts texts;
    texts.PageCount = int(pageCount);
    // Starting at 0 makes "page <= last" reject page 0 as well, so stored pages are 1-based and
    // strictly ascending.
    quint32 last = 0;
    for (quint32 i = 0; i < count; ++i) {
        quint32 page = 0, length = 0;
        if (!GetUInt32(ABytes, pos, page) || !GetUInt32(ABytes, pos, length) || page <= last || page > pageCount ||
            length > quint64(ABytes.size() - pos))
            return false;
        texts.Pages.append(TPageText{int(page), QString::fromUtf8(ABytes.sliced(pos, length))});
        pos += length;
        last = page;
    }
    if (pos != ABytes.size())
        return false;
    ATexts = std::move(texts);
    return true;
}

void WritePageTextFile(const TCipherData& ACipher, const QString& AInstanceDir, const QString& AName,
                       const TPageTexts& ATexts) {
    QByteArray plain = EncodePageTexts(ATexts);
    const std::unique_ptr<TEncryptedFileWriter> writer =
        ACipher.NewFileWriter(AName, InternalNameToDiskPath(AInstanceDir, AName));
    const bool written = writer->write(plain) == plain.size();
    plain.fill('\0');
    if (!written)
        throw EInOutError(
            QStringLiteral("Die Textdatei %1 kann nicht geschrieben werden: %2").arg(AName, writer->errorString()));
    writer->Commit(); // not synced: the job makes it again after a crash
}

bool ReadPageTextFile(const TCipherData& ACipher, const QString& AInstanceDir, const QString& AName,
                      TPageTexts& ATexts) {
    ATexts = {};
    try {
        const QString path = InternalNameToDiskPath(AInstanceDir, AName);
        if (!QFileInfo::exists(path))
            return false;
        QByteArray plain;
        const bool authentic = ACipher.DecryptFileToBytes(AName, path, plain);
        // Decoding is skipped for a file that does not authenticate, so ATexts stays empty from
        // the reset above.
        const bool ok = authentic && DecodePageTexts(plain, ATexts);
        plain.fill('\0');
        return ok;
    } catch (const std::exception&) {
        return false; // no snippet is better than a failed search
    }
}
