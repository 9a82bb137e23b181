/*
 * Generates the synthetic word-index data. MakeVocabulary builds WordCount distinct capitalised
 * words from random syllables. Fill walks the Kinds table in order, saving each object through
 * SaveObject and handing its words to AddWordsToWordList, all inside one begin/commit pair. Both
 * draw from one shared generator, so calling them in that order with the same seed reproduces the
 * data.
 */
#include "uBenchWordInstance.h"

#include "uCodepage1252.h"
#include "uDatabase.h"

#include <QBuffer>
#include <QSet>

namespace BenchWordInstance {

namespace {
// One row of the object mix: which type Fill creates and how many objects of it.
struct TKind {
    TObjectType Type;
    int Count;
};
// The counts sum to 50,000, matching ObjectCount; at six own words per object that is 300,000,
// exactly WordCount.
const TKind Kinds[] = {{TObjectType::otMeeting, 5000},
                       {TObjectType::otAgendaItem, 20000},
                       {TObjectType::otMeetingDocument, 10000},
                       {TObjectType::otAgendaItemDocument, 10000},
                       {TObjectType::otWebDocument, 5000}};

// ANumber is the index within the kind; it spreads dates over 1,500 consecutive days and derives
// parent IDs by modulo, e.g. agenda item 12345 points at meeting 2345 with numbering 5.
void SaveObject(TDBData& ADB, TObjectType AType, const QString& AID, int ANumber) {
    const QString client = QStringLiteral("c1");
    const TDateTime date = TDateTime::EncodeDate(2020, 1, 1).AddDays(ANumber % 1500);
    switch (AType) {
    case TObjectType::otMeeting: {
        TMeeting m;
        m.FID = AID, m.FName = "Sitzung " + AID, m.FClientID = client, m.FMeetingDate = date;
        ADB.SaveMeeting(m);
        break;
    }
    case TObjectType::otAgendaItem: {
        TAgendaItem a;
        a.FID = AID, a.FName = "TOP " + AID, a.FClientID = client, a.FMeetingID = QString::number(ANumber % 5000);
        a.FNumbering = QString::number(ANumber % 20), a.FMeetingdate = date;
        ADB.SaveAgendaItem(a);
        break;
    }
    case TObjectType::otMeetingDocument: {
        TMeetingDocument d;
        d.FID = AID, d.FName = "Dokument " + AID, d.FClientID = client, d.FMeetingID = QString::number(ANumber % 5000);
        ADB.SaveMeetingDocument(d);
        break;
    }
    case TObjectType::otAgendaItemDocument: {
        TAgendaItemDocument d;
        d.FID = AID, d.FName = "Anlage " + AID, d.FClientID = client,
        d.FAgendaitemid = QString::number(ANumber % 20000);
        ADB.SaveAgendaItemDocument(d);
        break;
    }
    // Every type not listed above lands here; in Kinds that is only otWebDocument.
    default: {
        TWebDocument d;
        d.FID = AID, d.FName = "Web " + AID, d.FClientID = client, d.FDocumentdate = date;
        ADB.SaveWebDocument(d);
        break;
    }
    }
}

} // namespace

// German-looking distinct words from syllables (some with umlauts and ß inside).
QStringList MakeVocabulary(QRandomGenerator& ARandom) {
    const QStringList syllables = {
        "haus", "rat",    "schul",   "bau",  "plan", "stra",  "ße",    "weg",  "amt",  "ord",   "nung", "ge",
        "mein", "de",     "kreis",   "tag",  "sit",  "zung",  "ver",   "wal",  "tung", "müll",  "ab",   "fuhr",
        "wirt", "schaft", "för",     "der",  "mit",  "tel",   "kin",   "gar",  "ten",  "sport", "hal",  "le",
        "feu",  "er",     "wehr",    "brü",  "cke",  "markt", "platz", "bür",  "ger",  "meis",  "ter",  "an",
        "trag", "be",     "schluss", "haus", "halt", "sat",   "ent",   "wurf", "park", "licht", "net",  "ö"};
    QSet<QString> seen;
    QStringList words;
    words.reserve(WordCount);
    while (words.size() < WordCount) {
        QString w;
        // bounded(4) yields 0..3, so each word has two to five syllables.
        const int parts = 2 + int(ARandom.bounded(4));
        for (int i = 0; i < parts; ++i)
            w += syllables[int(ARandom.bounded(syllables.size()))];
        w[0] = w[0].toUpper();
        // Short words and repeats are thrown away and drawn again, e.g. "ö"+"ge" gives "Öge" (3
        // characters) and is rejected; the loop ends only once WordCount distinct words exist.
        if (w.size() >= 4 && !seen.contains(w)) {
            seen.insert(w);
            words.append(w);
        }
    }
    return words;
}

void Fill(TDBData& ADB, const QStringList& AVocabulary, QRandomGenerator& ARandom) {
    // Every object and word mapping below lands in this single transaction, closed by the commit
    // after the loop.
    ADB.ExecuteSQL(QStringLiteral("begin"));
    int number = 0;
    for (const TKind& kind : Kinds)
        for (int i = 0; i < kind.Count; ++i, ++number) {
            // IDs restart at 0 for each kind, so objects are told apart only by type plus ID.
            const QString id = QString::number(i);
            SaveObject(ADB, kind.Type, id, i);
            // Six own words cover the vocabulary; the rest are drawn from it.
            QStringList words = AVocabulary.mid(qsizetype(number) * 6, 6);
            // The remaining 34 of WordsPerObject are random picks and may repeat own words or each
            // other.
            while (words.size() < WordsPerObject)
                words.append(AVocabulary[int(ARandom.bounded(WordCount))]);
            // The words go as Windows-1252 text, one per line, in a read-only buffer over this
            // byte array.
            QByteArray plain = EncodeWindows1252(words.join('\n'));
            QBuffer buffer(&plain);
            buffer.open(QIODevice::ReadOnly);
            ADB.AddWordsToWordList(buffer, id, kind.Type);
        }
    ADB.ExecuteSQL(QStringLiteral("commit"));
}

} // namespace BenchWordInstance
