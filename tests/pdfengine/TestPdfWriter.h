#pragma once
// Writes small, well-formed PDFs for the engine's tests and benchmark: pages of given size and
// /Rotate with Helvetica text lines, and an optional raw /Annots value (to plant broken arrays).

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

struct TTestPage {
    double Width = 595;
    double Height = 842;
    int Rotate = 0;
    QStringList Lines;      // drawn from the top-left margin (72, Height - 72) downwards, 12 pt apart
    QByteArray AnnotsValue; // raw PDF value of /Annots, e.g. "[ << /Subtype /Link ... >> ]"; empty = none
};

QByteArray MakeTestPdf(const QList<TTestPage>& aPages, const QString& aTitle = {});

// A page of aLines lines of running text, for text-heavy documents.
TTestPage MakeTextPage(int aPageNumber, int aLines);

// Runs a program with arguments; returns its exit code, stdout in aOutput (may be null).
int RunTool(const QString& aProgram, const QStringList& aArguments, QByteArray* aOutput = nullptr);
