#pragma once
// TSearchThread: scans one index range of the word list for the words that contain a search text.
// Ownership: the word list is not owned and must not change while the thread runs (the caller holds the
// word-list lock and has called PrepareSearch). The creator starts, waits for and frees the thread.
// Errors: none (a failure leaves Result empty).

#include <QString>
#include <QStringList>
#include <QThread>

class TWordList;

// Splits a text like a delimited text list: ADelimiter and white space (characters up to ' ') separate
// items; an item in double quotes may hold both and loses its quotes ("" inside stands for one quote).
// Empty items are dropped.
QStringList SplitDelimitedText(QStringView AText, QChar ADelimiter);

class TSearchThread : public QThread {
    Q_OBJECT
public:
    // AFrom..ATo: inclusive index range; a range whose end is below its start is empty.
    TSearchThread(const TWordList& AWordIndex, const QString& ASearchtext, qsizetype AFrom, qsizetype ATo);

    // ID + "," per word that contains a space-separated part of the search text (ignoring case), in list
    // order; read after the thread finished.
    QString Result;

protected:
    void run() override;

private:
    const TWordList& FWordIndex;
    QString FSearchtext;
    qsizetype FFrom;
    qsizetype FTo;
};
