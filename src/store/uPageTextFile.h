#pragma once
// The page-text file of a document: its text by page, for the snippets of search results. It lies beside
// the object's word file under the same name with ".pt" (c5\m12\docm7.pt, docs\usrdoc3.pt) and is
// encrypted like every stored file, its relative name being the key name.
//
// Plain content (little-endian): "TVPT", version byte 1, three zero bytes; the document's page count
// (uint32); the number of pages with text (uint32); per such page, ascending: page number (uint32,
// 1-based), length of its text (uint32), the text in UTF-8.
//
// Thread: any (the cipher's file operations are). Errors: see each function.

#include "uPageTexts.h"

#include <QByteArray>
#include <QString>

class TCipherData;

// ".pt" beside an object's word file: AObjectFilename is the object's relative name (GetXFilename).
QString PageTextFilename(const QString& AObjectFilename);

QByteArray EncodePageTexts(const TPageTexts& ATexts);
// False (and ATexts empty) for anything EncodePageTexts did not write: a wrong header, a length beyond
// the end, page numbers not ascending or above the page count, bytes left over.
bool DecodePageTexts(QByteArrayView ABytes, TPageTexts& ATexts);

// Writes the file under a ".part" name and renames it into place. Errors: EInOutError.
void WritePageTextFile(const TCipherData& ACipher, const QString& AInstanceDir, const QString& AName,
                       const TPageTexts& ATexts);
// False when the file is missing, does not authenticate or is not a page-text file. Errors: none.
bool ReadPageTextFile(const TCipherData& ACipher, const QString& AInstanceDir, const QString& AName,
                      TPageTexts& ATexts);
