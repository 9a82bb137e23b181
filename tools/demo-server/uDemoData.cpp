/*
 * Builds the demo server's whole in-memory data set from fixed German sample tables, anchored on a
 * "today" date so that dates move with the calendar while ids and names stay the same.
 * GenerateDemoData fills the directory first (clients, functions, persons, parties, committees and
 * their membership rows). It then adds meetings with their agenda items and documents, then web
 * folders and documents. Last come the per-user rows, which read back meetings, agenda items and
 * committees already stored. Meeting, agenda item and document ids are fixed digit prefixes plus
 * zero-padded counters, and DescribeAgendaItem and DescribeDocument derive page text from the
 * digits of a row's id.
 */
#include "uDemoData.h"

#include "uDemoContent.h"
#include "uDemoWire.h"

#include <QTimeZone>

#include <algorithm>

namespace {

// Agenda topics that AddMeeting picks by index modulo the list size, which is 10.
const QStringList Topics = {
    QStringLiteral("Haushaltssatzung und Haushaltsplan für das Jahr 2027"),
    QStringLiteral("Bebauungsplan Nr. 42 Am Lindenhof, Satzungsbeschluss"),
    QStringLiteral("Sanierung der Grundschule am Stadtpark"),
    QStringLiteral("Radverkehrskonzept für die Innenstadt"),
    QStringLiteral("Neufassung der Gebührensatzung für die Abfallentsorgung"),
    QStringLiteral("Zuschuss für den Sportverein Grün-Weiß Musterstadt"),
    QStringLiteral("Bericht der Verwaltung zur Unterbringung von Geflüchteten"),
    QStringLiteral("Erweiterung der Kindertagesstätte Sonnenblume"),
    QStringLiteral("Ausbau der Breitbandversorgung in den Ortsteilen"),
    QStringLiteral("Jahresabschluss der Stadtwerke Musterstadt GmbH"),
};

// Body sentences for generated page text; both Describe functions pick them by a seed taken from
// the row id, modulo the 7 entries.
const QStringList Sentences = {
    QStringLiteral("Der Ausschuss empfiehlt dem Rat, die Vorlage in der vorliegenden Fassung zu beschließen."),
    QStringLiteral("Die Verwaltung wird beauftragt, die erforderlichen Haushaltsmittel bereitzustellen."),
    QStringLiteral("Die Kosten der Maßnahme belaufen sich nach der Schätzung des Fachamtes auf 1.250.000 Euro."),
    QStringLiteral("Die Bürgerinnen und Bürger wurden im Rahmen einer öffentlichen Auslegung beteiligt."),
    QStringLiteral("Über das Ergebnis der Prüfung berichtet die Verwaltung in der nächsten Sitzung."),
    QStringLiteral("Die Stellungnahmen der Träger öffentlicher Belange liegen der Vorlage als Anlage bei."),
    QStringLiteral("Der Beschluss ergeht vorbehaltlich der Genehmigung durch die Kommunalaufsicht."),
};

// Pads on the left with zeros to AWidth characters and never shortens: Pad(7, 3) gives "007",
// Pad(1234, 3) gives "1234".
QString Pad(qint64 AValue, int AWidth)
{
  return QString::number(AValue).rightJustified(AWidth, QLatin1Char('0'));
}

// Id in GUID layout, e.g. Guid(1, 1) gives "D3A00001-0000-4000-8000-000000000001". The kind
// separates notes (1), user folders (2), user documents (3) and PDF versions (4).
QString Guid(int AKind, int ANumber)
{
  return QStringLiteral("D3A0%1-0000-4000-8000-%2").arg(Pad(AKind, 4), Pad(ANumber, 12));
}

// Every generated timestamp is built here in UTC, so the data doesn't depend on the host's time
// zone.
QDateTime At(const QDate &ADay, int AHour, int AMinute = 0)
{
  return QDateTime(ADay, QTime(AHour, AMinute), QTimeZone::utc());
}

// Short alias that keeps the row literals compact.
QString W(const QDateTime &AValue)
{
  return WireDateTime(AValue);
}

// One entry of the fixed committee list; Id and Client are decimal text used directly as row ids.
struct TCommitteeDef {
  const char *Id;
  const char *Name;
  const char *Client;
  const char *Location;
};

// Order matters: AddMeeting picks entries 0..3 by AIndex % 4 and entry 4, the only client-2
// committee, on every fifth meeting.
const TCommitteeDef CommitteeDefs[] = {
    {"101", "Rat der Stadt Musterstadt", "1", "Rathaus, Ratssaal"},
    {"102", "Haupt- und Finanzausschuss", "1", "Rathaus, Sitzungszimmer 1"},
    {"103", "Ausschuss für Stadtentwicklung und Umwelt", "1", "Rathaus, Sitzungszimmer 2"},
    {"104", "Schul- und Kulturausschuss", "1", "Stadtbücherei, Lesesaal"},
    {"201", "Gemeinderat Beispielheim", "2", "Bürgerhaus Beispielheim"},
};

// Indexed together with Surnames by the same person number P = 0..15, so both arrays need 16
// entries; person P gets id 1001 + P.
const char *Forenames[] = {"Anna", "Bernd", "Clara",  "Dieter", "Elif",   "Frank",   "Greta", "Hans",
                           "Ilse", "Jörg",  "Katrin", "Lars",   "Monika", "Norbert", "Olga",  "Peter"};
const char *Surnames[] = {"Albers", "Becker", "Conrad", "Dreßler", "Engel",  "Fischer", "Günther", "Hoffmann",
                          "Illing", "Jäger",  "Krüger", "Lorenz",  "Müller", "Neumann", "Oswald",  "Paulsen"};

// Every cross-reference here (party, function, committee membership) is computed from the person
// number rather than looked up, so the formulas below must agree with each other.
void AddDirectory(TDemoData &D)
{
  // Client ids "1" and "2" are what every clientid refers to; AddMeeting, AddWebData and
  // AddUserData dereference Find on them without a check.
  D.Clients.Upsert({{"id", "1"}, {"name", QStringLiteral("Stadt Musterstadt")}, {"visibilitystate", 1}});
  D.Clients.Upsert({{"id", "2"}, {"name", QStringLiteral("Gemeinde Beispielheim")}, {"visibilitystate", 1}});

  D.Config = {{"globalidmode", 1}, {"globalidmodetablehead", QStringLiteral("Vorlagen-Nr.")}};
  D.NavItems = QJsonArray{QJsonObject{{"id", 3}, {"text", QStringLiteral("Start")}, {"url", "/"}},
                          QJsonObject{{"id", 5}, {"text", QStringLiteral("Sitzungskalender")}, {"url", "/si010"}},
                          QJsonObject{{"id", 7}, {"text", QStringLiteral("Dokumente")}, {"url", "/do010"}},
                          QJsonObject{{"id", 12}, {"text", QStringLiteral("Neuigkeiten")}, {"url", "/un010"}}};

  struct F {
    const char *Id, *Name, *Male, *Female, *Client;
  };
  // Ids "1", "2", "3" and "5" are the functionid values written into the membership rows below;
  // "4" is assigned to nobody here.
  const F Functions[] = {
      {"1", "Vorsitz", "Vorsitzender", "Vorsitzende", "1"},
      {"2", "Stellvertretung", "Stellvertretender Vorsitzender", "Stellvertretende Vorsitzende", "1"},
      {"3", "Mitglied", "Mitglied", "Mitglied", "1"},
      {"4", "Sachkundige Bürgerschaft", "Sachkundiger Bürger", "Sachkundige Bürgerin", "1"},
      {"5", "Mitglied", "Mitglied", "Mitglied", "2"}};
  // printorder follows array order, so the five functions get 1..5.
  int Order = 1;
  for (const F &Fn : Functions)
    D.Functions.Upsert({{"id", Fn.Id},
                        {"name", QString::fromUtf8(Fn.Name)},
                        {"clientid", Fn.Client},
                        {"malename", QString::fromUtf8(Fn.Male)},
                        {"femalename", QString::fromUtf8(Fn.Female)},
                        {"printorder", QString::number(Order++)}});

  // Persons 1001..1013 belong to client 1, 1014..1016 to client 2.
  for (int P = 0; P < 16; ++P) {
    const QString Fore = QString::fromUtf8(Forenames[P]);
    const QString Sur = QString::fromUtf8(Surnames[P]);
    // Even person numbers are female: P = 0 (Anna) gets "Frau", P = 1 (Bernd) "Herr", or "Herrn"
    // in the postal form. The title "Dr." goes to P = 0, 5, 10 and 15.
    const bool Female = P % 2 == 0;
    const QString Mail = QStringLiteral("%1.%2@musterstadt.example").arg(Fore.toLower(), Sur.toLower());
    // Mobile numbers end in the two-digit 1-based person number (P = 0 gives "0170 5550001") and
    // phone1 in 100 + P; email2 is filled only for P = 0, 4, 8, 12.
    D.Persons.Upsert({{"id", QString::number(1001 + P)},
                      {"displayname", Sur + ", " + Fore},
                      {"forename", Fore},
                      {"surname", Sur},
                      {"title", P % 5 == 0 ? QStringLiteral("Dr.") : QString()},
                      {"salutationtype", Female ? QStringLiteral("Frau") : QStringLiteral("Herr")},
                      {"salutationtypepostaladdress", Female ? QStringLiteral("Frau") : QStringLiteral("Herrn")},
                      {"city", P < 13 ? QStringLiteral("Musterstadt") : QStringLiteral("Beispielheim")},
                      {"email1", Mail},
                      {"email2", P % 4 == 0 ? QStringLiteral("privat.%1@example.org").arg(P + 1) : QString()},
                      {"fax1", QString()},
                      {"fax2", QString()},
                      {"mobile1", QStringLiteral("0170 55500%1").arg(Pad(P + 1, 2))},
                      {"mobile2", QString()},
                      {"phone1", QStringLiteral("01234 5678-%1").arg(100 + P)},
                      {"phone2", QString()},
                      {"street", QStringLiteral("Lindenstraße %1").arg(P + 1)},
                      {"zip", P < 13 ? QStringLiteral("12345") : QStringLiteral("12399")}});
  }

  struct Pt {
    const char *Id, *Name, *Client;
  };
  // Ids 11..14 belong to client 1 and 21 to client 2; the person loop below computes these same
  // ids.
  const Pt Parties[] = {{"11", "Bürgerliste Musterstadt", "1"},
                        {"12", "Grüne Mitte", "1"},
                        {"13", "Soziale Union", "1"},
                        {"14", "Freie Wähler", "1"},
                        {"21", "Dorfgemeinschaft Beispielheim", "2"}};
  Order = 1;
  for (const Pt &Party : Parties) {
    const QString Id = QString::fromLatin1(Party.Id);
    // Members of party 11..14: persons 1001+i, 1005+i, 1009+i (i = party - 11); party 21: 1014..1016.
    const int First = Id == QLatin1String("21") ? 1014 : 1001 + (Id.toInt() - 11);
    // For party 13: First = 1003, Step 4, so chairman 1003 and first deputy 1007, both members by
    // the 11 + P % 4 rule. Party 21 gets 1014 and 1015. Deputies 2 and 3 are "-1".
    const int Step = Id == QLatin1String("21") ? 1 : 4;
    D.Parties.Upsert({{"id", Id},
                      {"name", QString::fromUtf8(Party.Name)},
                      {"clientid", Party.Client},
                      {"printorder", QString::number(Order++)},
                      {"chairmanid", QString::number(First)},
                      {"chairmandeputy1id", QString::number(First + Step)},
                      {"chairmandeputy2id", "-1"},
                      {"chairmandeputy3id", "-1"}});
  }
  // Function "1" goes to persons 1001 and 1002, "3" to 1003..1013, and "5" to 1014..1016.
  for (int P = 0; P < 16; ++P) {
    const QString Person = QString::number(1001 + P);
    const QString Party = P < 13 ? QString::number(11 + (P % 4)) : QStringLiteral("21");
    // Persons 1001..1012 alternate between four parties; 1013 belongs to none.
    if (P != 12)
      D.PersonParties.Upsert({{"personid", Person}, {"id", Party}});
    D.PersonFunctions.Upsert({{"personid", Person}, {"id", P < 13 ? (P < 2 ? "1" : "3") : "5"}});
  }

  // printorder restarts at 1 for committees.
  Order = 1;
  for (const TCommitteeDef &C : CommitteeDefs) {
    const QString Id = QString::fromLatin1(C.Id);
    // Member order sets the roles: first is chairman, second first deputy, third second deputy.
    // For 102..104 six members go in steps of two modulo 13 from the id modulo 13. For 102 that
    // start is 11, giving 1012, 1001, 1003, 1005, 1007, 1009. Because 13 is odd, six steps never
    // repeat a person.
    QStringList Members;
    if (Id == QLatin1String("101"))
      for (int P = 0; P < 13; ++P)
        Members << QString::number(1001 + P);
    else if (Id == QLatin1String("201"))
      Members = {"1014", "1015", "1016"};
    else
      for (int P = 0; P < 6; ++P)
        Members << QString::number(1001 + (P * 2 + Id.toInt()) % 13);
    // Members[0] and [1] need two members, which every branch gives; value(2, "-1") falls back to
    // "-1" without a third.
    D.Committees.Upsert({{"id", Id},
                         {"name", QString::fromUtf8(C.Name)},
                         {"clientid", C.Client},
                         {"printorder", QString::number(Order++)},
                         {"chairmanid", Members[0]},
                         {"chairmandeputy1id", Members[1]},
                         {"chairmandeputy2id", Members.value(2, "-1")},
                         {"chairmandeputy3id", "-1"}});
    // Client 1 gives functions by position (chairman "1", deputy "2", others "3") and client 2
    // members all get "5". partyid repeats the PersonParties rule, with "-1" for 1013.
    for (int M = 0; M < Members.size(); ++M) {
      const int P = Members[M].toInt() - 1001;
      D.PersonCommittees.Upsert({{"personid", Members[M]},
                                 {"committeeid", Id},
                                 {"functionid", C.Client == QLatin1String("2") ? "5"
                                                                               : (M == 0   ? "1"
                                                                                  : M == 1 ? "2"
                                                                                           : "3")},
                                 {"partyid", P < 13 ? (P == 12 ? "-1" : QString::number(11 + (P % 4))) : "21"}});
    }
  }
}

// One meeting with its agenda items and documents. AItems/ADocs < 0 choose the varied regular layout.
void AddMeeting(TDemoData &D, const QDate &AToday, int AIndex, int AOffsetDays, int AItems, int ADocsPerItem)
{
  // Indexes 4, 9, 14 … go to client 2's council; the rest cycle through 101..104, e.g. AIndex 5
  // gives 102 and AIndex 8 gives 101.
  const TCommitteeDef &C = CommitteeDefs[AIndex % 5 == 4 ? 4 : AIndex % 4];
  const QString Committee = QString::fromUtf8(C.Name);
  const QString Client = QString::fromLatin1(C.Client);
  // Dereferenced without a check, so AddDirectory must already have stored the client.
  const QString ClientName = D.Clients.Find(Client)->value("name").toString();
  // "5" plus the 1-based index in five digits: AIndex 0 gives "500001". Item ("6"), item document
  // ("7") and meeting document ("8") ids reuse the same five digits.
  const QString Id = "5" + Pad(AIndex + 1, 5);
  const QDate Day = AToday.addDays(AOffsetDays);
  const QDateTime Date = At(Day, 16);
  // Snapshot 10 days before the meeting but never later than 08:00 yesterday, so meetings within
  // the next ten days still get a past snapshot.
  const QDateTime Snap = std::min(At(Day.addDays(-10), 8), At(AToday.addDays(-1), 8));
  // Even indexes have a non-public part, which adds the restricted last item, its times and the
  // non-public minutes.
  const bool NonPublic = AIndex % 2 == 0;
  // Offset -70 gives state 2, -13 gives 1, and 0 or later gives 0.
  const int State = AOffsetDays < -60 ? 2 : AOffsetDays < 0 ? 1 : 0;
  // Public part 16:00–18:00 UTC; a non-public part runs 18:00–19:00, and without one both
  // non-public times equal the start.
  QJsonObject M{{"id", Id},
                {"clientid", Client},
                {"name", QStringLiteral("Sitzung: %1").arg(Committee)},
                {"meetingdate", W(Date)},
                {"publicpart", true},
                {"nonepublicpart", NonPublic},
                {"clientname", ClientName},
                {"state", State},
                {"committeeid", QString::fromLatin1(C.Id)},
                {"publicstarttime", W(Date)},
                {"publicendtime", W(Date.addSecs(qint64(2) * 3600))},
                {"nonepublicstarttime", W(NonPublic ? Date.addSecs(qint64(2) * 3600) : Date)},
                {"nonepublicendtime", W(NonPublic ? Date.addSecs(qint64(3) * 3600) : Date)},
                {"absolutestarttime", W(Date)},
                {"sendnotifications", false},
                {"num", QStringLiteral("SI/%1/%2").arg(Day.year()).arg(Pad(AIndex + 1, 3))},
                {"expirationdate", W(At(Day.addYears(1), 0))},
                {"snapdatetime", W(Snap)},
                {"opdatetime", W(Snap)},
                {"op", 1},
                {"committeename", Committee},
                {"locationname", QString::fromUtf8(C.Location)}};
  // All fifteen freetext caption/content pairs are written, only the first with text.
  for (int N = 1; N <= 15; ++N) {
    M.insert(QStringLiteral("freetext%1caption").arg(N), N == 1 ? QStringLiteral("Hinweis") : QString());
    M.insert(QStringLiteral("freetext%1content").arg(N),
             N == 1 ? QStringLiteral("Die Sitzungsunterlagen stehen im Ratsinformationssystem bereit.") : QString());
  }
  D.Meetings.Upsert(M);

  // The regular layout has 3 to 6 items, e.g. AIndex 5 gives 3 + 1 = 4.
  const int Items = AItems >= 0 ? AItems : 3 + AIndex % 4;
  for (int J = 0; J < Items; ++J) {
    const bool Last = J == Items - 1;
    // Only the regular layout ends in a closed item, and only when the meeting has a non-public
    // part.
    const bool Restricted = NonPublic && Last && AItems < 0;
    QString Name;
    // The opening check comes first, so item 0 is always the opening. Topics shift by three per
    // meeting: AIndex 1, J 2 gives Topics[5].
    if (J == 0)
      Name = QStringLiteral("Eröffnung, Feststellung der Beschlussfähigkeit und der Tagesordnung");
    else if (Restricted)
      Name = QStringLiteral("Grundstücksangelegenheiten");
    else if (Last && AItems < 0)
      Name = QStringLiteral("Anfragen und Mitteilungen");
    else
      Name = Topics[(AIndex * 3 + J) % Topics.size()];
    // AIndex 0, J 1 gives "600001002" and the template number "VO/<year>/0011" from (0 + 1) * 10 +
    // 1; that number is both conorderid and globalid.
    const QString ItemId = "6" + Pad(AIndex + 1, 5) + Pad(J + 1, 3);
    const QString Vorlage = QStringLiteral("VO/%1/%2").arg(Day.year()).arg(Pad((AIndex + 1) * 10 + J, 4));
    // Restricted items get inpart 2 and no guest provision; numbering and orders are the 1-based J
    // + 1.
    D.AgendaItems.Upsert({{"id", ItemId},
                          {"clientid", Client},
                          {"name", Name},
                          {"meetingid", Id},
                          {"committeeid", QString::fromLatin1(C.Id)},
                          {"numbering", QString::number(J + 1)},
                          {"conordertype", QStringLiteral("Beschlussvorlage")},
                          {"restricted", Restricted},
                          {"conorderid", Vorlage},
                          {"conorder_order", J + 1},
                          {"editor", J % 2 ? QStringLiteral("Amt für Stadtentwicklung") : QStringLiteral("Hauptamt")},
                          {"orderinmeeting", J + 1},
                          {"agendaitemtype", QStringLiteral("TOP")},
                          {"meetingdate", W(Date)},
                          {"numberingsnapshot", QString::number(J + 1)},
                          {"numberingsnapshotorder", J + 1},
                          {"pageno", QString()},
                          {"globalid", Vorlage},
                          {"inpart", Restricted ? 2 : 1},
                          {"attendee", 12},
                          {"entitledToVote", 11},
                          {"consultants", 1},
                          {"publizierungsumfang", 0},
                          {"nameadditional", QString()},
                          {"bereitstellungsumfangangemeldet", true},
                          {"bereitstellungsumfanggast", !Restricted},
                          {"op", 1},
                          {"opdatetime", W(Snap)},
                          {"committeename", Committee}});
    // The regular layout gives 0 to 2 documents per item from (J + AIndex) % 3, so some items have
    // none.
    const int Docs = ADocsPerItem >= 0 ? ADocsPerItem : (J + AIndex) % 3;
    for (int K = 0; K < Docs; ++K) {
      // Built once; names cycle with K and are numbered K + 1.
      static const QStringList DocNames = {QStringLiteral("Anlage %1: Lageplan"),
                                           QStringLiteral("Anlage %1: Kostenschätzung"),
                                           QStringLiteral("Anlage %1: Stellungnahme des Fachamtes")};
      // First document of the first item of meeting 0 gets "700001001001"; documents are dated 14
      // days before the meeting at 09:00.
      D.AgendaItemDocuments.Upsert({{"id", "7" + Pad(AIndex + 1, 5) + Pad(J + 1, 3) + Pad(K + 1, 2)},
                                    {"agendaitemid", ItemId},
                                    {"clientid", Client},
                                    {"meetingid", Id},
                                    {"name", DocNames[K % DocNames.size()].arg(K + 1)},
                                    {"documentdate", W(At(Day.addDays(-14), 9))},
                                    {"fileext", ".pdf"},
                                    {"order", K + 1}});
    }
  }

  QStringList MeetingDocs = {QStringLiteral("Einladung")};
  // Minutes exist only for past meetings in the regular layout; the non-public minutes are added
  // only when the meeting has a non-public part.
  if (AOffsetDays < 0 && AItems < 0) {
    MeetingDocs << QStringLiteral("Niederschrift (öffentlicher Teil)");
    if (NonPublic)
      MeetingDocs << QStringLiteral("Niederschrift (nichtöffentlicher Teil)");
  }
  // Only K == 2, the non-public minutes, is protected.
  for (int K = 0; K < MeetingDocs.size(); ++K)
    D.MeetingDocuments.Upsert({{"id", "8" + Pad(AIndex + 1, 5) + Pad(K + 1, 2)},
                               {"meetingid", Id},
                               {"name", MeetingDocs[K]},
                               {"isprotected", K == 2},
                               {"fileext", ".pdf"},
                               {"clientid", Client}});
}

void AddWebData(TDemoData &D, const QDate &AToday)
{
  struct Fd {
    const char *Id, *Client, *Name, *Parent;
    bool Protected;
  };
  // "-1" marks a top-level folder; 303 nests under 302, and 304 is the only protected folder.
  const Fd Folders[] = {{"301", "1", "Satzungen", "-1", false},
                        {"302", "1", "Haushalt", "-1", false},
                        {"303", "1", "Haushalt 2026", "302", false},
                        {"304", "1", "Interne Unterlagen", "-1", true},
                        {"311", "2", "Bekanntmachungen", "-1", false}};
  for (const Fd &F : Folders)
    D.WebFolders.Upsert({{"id", F.Id},
                         {"clientid", F.Client},
                         {"name", QString::fromUtf8(F.Name)},
                         {"isprotected", F.Protected},
                         {"parentid", F.Parent}});

  struct Wd {
    const char *Name, *Description, *Folder;
  };
  const Wd Docs[] = {{"Hauptsatzung der Stadt Musterstadt", "Fassung nach der dritten Änderungssatzung", "301"},
                     {"Geschäftsordnung des Rates", "Geschäftsordnung für den Rat und die Ausschüsse", "301"},
                     {"Haushaltsplan 2026", "Beschlossener Haushaltsplan mit Stellenplan", "303"},
                     {"Haushaltsrede des Kämmerers", "Rede zur Einbringung des Haushalts", "303"},
                     {"Beteiligungsbericht", "Bericht über die städtischen Beteiligungen", "302"},
                     {"Leitfaden für neue Ratsmitglieder", "Hinweise zu Rechten und Pflichten", "304"},
                     {"Amtsblatt Beispielheim", "Öffentliche Bekanntmachungen der Gemeinde", "311"},
                     {"Friedhofssatzung", "Satzung über das Friedhofs- und Bestattungswesen", "301"}};
  // The count 8 matches Docs. Dates step back 20 days per document, from 3 days ago (I = 0) to 143
  // days ago (I = 7), with the last change the next day at 07:30.
  for (int I = 0; I < 8; ++I) {
    const QString Folder = QString::fromLatin1(Docs[I].Folder);
    // The client follows the folder: only folder 311 belongs to client 2.
    const QString Client = Folder == QLatin1String("311") ? "2" : "1";
    const QDate Day = AToday.addDays(-20 * I - 3);
    D.WebDocuments.Upsert({{"id", QString::number(9001 + I)},
                           {"name", QString::fromUtf8(Docs[I].Name)},
                           {"clientid", Client},
                           {"clientname", D.Clients.Find(Client)->value("name").toString()},
                           {"documentdate", W(At(Day, 10))},
                           {"isprotected", Folder == QLatin1String("304")},
                           {"clientvisibilitystate", 1},
                           {"fileext", ".pdf"},
                           {"lastchanged", W(At(Day.addDays(1), 7, 30))},
                           {"description", QString::fromUtf8(Docs[I].Description)},
                           {"folderid", Folder}});
  }
}

// Needs meetings and agenda items already stored, since it picks its targets from them.
void AddUserData(TDemoData &D, const QDate &AToday)
{
  // A meeting (AType 0) is its own meetingid; an agenda item (AType 1) takes the row's meetingid.
  // The operation time is ADaysAgo days back at 09:00.
  auto Unread = [&](const QJsonObject &AObject, int AType, const QString &AOperation, int ADaysAgo) {
    const QString Client = AObject.value("clientid").toString();
    D.Unread.Upsert({{"objectid", AObject.value("id")},
                     {"meetingid", AType == 0 ? AObject.value("id") : AObject.value("meetingid")},
                     {"objecttype", AType},
                     {"objecttypename", AType == 0 ? QStringLiteral("Sitzung") : QStringLiteral("TOP")},
                     {"name", AObject.value("name")},
                     {"operation", AOperation},
                     {"operationdatetime", W(At(AToday.addDays(-ADaysAgo), 9))},
                     {"clientname", D.Clients.Find(Client)->value("name").toString()},
                     {"clientid", Client}});
  };
  const QList<QJsonObject> &Meetings = D.Meetings.Rows();
  // Scaled data may hold a single meeting; GenerateDemoData always makes at least one.
  const QJsonObject Upcoming = Meetings[std::max<qsizetype>(0, Meetings.size() - 4)];
  // With the 14 regular meetings these are indexes 10 and 9. With a single meeting both clamp to
  // 0, so that meeting is marked twice.
  const QJsonObject Recent = Meetings[std::max<qsizetype>(0, Meetings.size() - 5)];
  Unread(Upcoming, 0, QStringLiteral("Neu"), 2);
  Unread(Recent, 0, QStringLiteral("Geändert"), 1);
  // The two item markers need at least three items in Upcoming.
  const QList<QJsonObject> Items = D.AgendaItems.Children(Upcoming.value("id").toString());
  if (Items.size() > 2) {
    Unread(Items[1], 1, QStringLiteral("Neu"), 2);
    Unread(Items[2], 1, QStringLiteral("Geändert"), 1);
  }

  // Notes: one on an agenda item, one on a meeting. The second text leaves Latin-1 on purpose.
  const QDateTime NoteTime = At(AToday.addDays(-5), 18, 15);
  // Type 4 means agenda item and 3 means meeting; the document link and PDF version below use the
  // same codes.
  struct N {
    int Type;
    QString Object, Name, Text;
  };
  // Items.value(1) returns an empty object when Upcoming has fewer than two items, so the first
  // note's objectid is then empty.
  const QList<N> Notes = {
      {4, Items.value(1).value("id").toString(), QStringLiteral("Kosten nachfragen"),
       QStringLiteral("Bitte in der Sitzung nach den Folgekosten fragen.\r\nAuch die Förderquote klären.")},
      {3, Upcoming.value("id").toString(), QStringLiteral("Vorbesprechung"),
       QStringLiteral("„Vorbesprechung“ in der Fraktion am Montag – 18 Uhr, Raum 2.")}};
  // The second note's last change is 600 s × I = 10 minutes after creation. Its text goes into
  // NoteTexts under the note id, apart from the row.
  for (int I = 0; I < Notes.size(); ++I) {
    const QString Id = Guid(1, I + 1);
    D.Comments.Upsert({{"id", Id},
                       {"objectid", Notes[I].Object},
                       {"creationdate", W(NoteTime)},
                       {"lastchangeddate", W(NoteTime.addSecs(qint64(600) * I))},
                       {"isdeleted", false},
                       {"name", Notes[I].Name},
                       {"clientid", Upcoming.value("clientid")},
                       {"objecttype", Notes[I].Type}});
    D.NoteTexts.insert(Id, ToUtf16LE(Notes[I].Text));
  }

  // All user-made rows are dated 7 days back at 12:00.
  const QDateTime UserTime = At(AToday.addDays(-7), 12);
  const QString Fraktion = Guid(2, 1), Bau = Guid(2, 2), Postbox = Guid(2, 3);
  D.UserFolders.Upsert({{"id", Fraktion},
                        {"name", QStringLiteral("Fraktionsarbeit")},
                        {"creationdate", W(UserTime)},
                        {"lastchangeddate", W(UserTime)},
                        {"isdeleted", false},
                        {"objectid", "-1"},
                        {"objecttype", 0}});
  D.UserFolders.Upsert({{"id", Bau},
                        {"name", QStringLiteral("Bauprojekte")},
                        {"creationdate", W(UserTime)},
                        {"lastchangeddate", W(UserTime)},
                        {"isdeleted", false},
                        {"objectid", "-1"},
                        {"objecttype", 0}});
  // Differs from the two other folders only by objecttype 15 instead of 0.
  D.UserFolders.Upsert({{"id", Postbox},
                        {"name", QStringLiteral("Postfach")},
                        {"creationdate", W(UserTime)},
                        {"lastchangeddate", W(UserTime)},
                        {"isdeleted", false},
                        {"objectid", "-1"},
                        {"objecttype", 15}});

  // Contents go into UserDocumentData under the document id: a generated PDF for Paper and Latin-1
  // text for Memo.
  const QString Paper = Guid(3, 1), Memo = Guid(3, 2);
  D.UserDocuments.Upsert({{"id", Paper},
                          {"name", QStringLiteral("Positionspapier Radverkehr")},
                          {"fileext", ".pdf"},
                          {"creationdate", W(UserTime)},
                          {"lastchangeddate", W(UserTime)},
                          {"isdeleted", false},
                          {"description", QStringLiteral("Entwurf der Fraktion")}});
  // Memo's last change is one hour after creation.
  D.UserDocuments.Upsert({{"id", Memo},
                          {"name", QStringLiteral("Notizen Haushaltsklausur")},
                          {"fileext", ".txt"},
                          {"creationdate", W(UserTime)},
                          {"lastchangeddate", W(UserTime.addSecs(3600))},
                          {"isdeleted", false},
                          {"description", QString()}});
  D.UserDocumentData.insert(Paper, MakeDemoPdf(QStringLiteral("Positionspapier Radverkehr"),
                                               {QStringLiteral("Sichere Radwege zu allen Schulen bis 2028."),
                                                QStringLiteral("Fahrradstraßen in der Innenstadt prüfen.")}));
  D.UserDocumentData.insert(Memo,
                            QStringLiteral("Klausur: Investitionen priorisieren, Kredite begrenzen.\n").toLatin1());
  // Paper is filed in "Fraktionsarbeit" and Memo in "Bauprojekte"; "Postfach" stays empty.
  D.UserFolderDocuments.Upsert(
      {{"folderid", Fraktion}, {"documentid", Paper}, {"lastchangeddate", W(UserTime)}, {"isdeleted", false}});
  D.UserFolderDocuments.Upsert(
      {{"folderid", Bau}, {"documentid", Memo}, {"lastchangeddate", W(UserTime)}, {"isdeleted", false}});
  // Links Paper to the Upcoming meeting (type 3).
  D.UserDocumentLinks.Upsert({{"documentid", Paper},
                              {"objectid", Upcoming.value("id")},
                              {"objecttype", 3},
                              {"lastchangeddate", W(UserTime)},
                              {"isdeleted", false}});

  const QString Version = Guid(4, 1);
  // Same agenda item the first note refers to, so an empty object when it's missing.
  const QJsonObject Annotated = Items.value(1);
  D.PDFVersions.Upsert({{"id", Version},
                        {"objectid", Annotated.value("id")},
                        {"objecttype", 4},
                        {"creationdate", W(UserTime)},
                        {"lastchangeddate", W(UserTime)},
                        {"isdeleted", false}});
  const TDemoDocument Doc = DescribeAgendaItem(Annotated);
  // The content is the item's regular description, with " (kommentiert)" appended to the title.
  D.PDFVersionData.insert(Version, MakeDemoPdf(Doc.Title + QStringLiteral(" (kommentiert)"), Doc.Paragraphs));

  // Every committee gets the same date, 400 days back at 08:00.
  for (const QJsonObject &C : D.Committees.Rows())
    D.CommitteeDates.insert(C.value("id").toString(), At(AToday.addDays(-400), 8));
  D.LogoChanged = At(AToday.addDays(-30), 6);
}

} // namespace

// Maps path-like names to the table members. The pointers point into this object, so they stay
// valid only while it lives.
QMap<QString, const TDemoTable *> TDemoData::Named() const
{
  return {{"clients", &Clients},
          {"committees", &Committees},
          {"functions", &Functions},
          {"parties", &Parties},
          {"persons", &Persons},
          {"persons/functions", &PersonFunctions},
          {"persons/parties", &PersonParties},
          {"persons/committees", &PersonCommittees},
          {"meetings", &Meetings},
          {"agendaitems", &AgendaItems},
          {"meetings/documents", &MeetingDocuments},
          {"agendaitems/documents", &AgendaItemDocuments},
          {"documents", &WebDocuments},
          {"folders", &WebFolders},
          {"unread", &Unread},
          {"comments", &Comments},
          {"users/f", &UserFolders},
          {"users/d", &UserDocuments},
          {"users/fd", &UserFolderDocuments},
          {"users/dl", &UserDocumentLinks},
          {"users/pv", &PDFVersions}};
}

// Order matters: AddMeeting looks up clients from AddDirectory, and AddUserData reads the
// meetings, items and committees made before it.
void GenerateDemoData(TDemoData &AData, const TDemoDataOptions &AOptions)
{
  AddDirectory(AData);
  const TDemoScale &S = AOptions.Scale;
  // Scaled mode spreads meetings from -60 up to but excluding +30 days, e.g. 3 meetings at -60,
  // -30 and 0. The product is taken in qint64 so K * 90 can't overflow int. None is more than 60
  // days past, so state 2 never appears. Only this mode sets DocBytes.
  if (S.Meetings > 0) {
    // Benchmark data: evenly over the 60 days before and the 30 days after the anchor.
    for (int K = 0; K < S.Meetings; ++K)
      AddMeeting(AData, AOptions.Today, K, -60 + int(qint64(K) * 90 / S.Meetings), S.ItemsPerMeeting, S.DocsPerItem);
    AData.DocBytes = S.DocBytes;
  } else {
    // Fourteen meetings two weeks apart with 0–2 days of jitter: K = 0 gives -112, K = 7 gives
    // -13, K = 8 gives +2, K = 13 gives +71.
    for (int K = 0; K < 14; ++K)
      AddMeeting(AData, AOptions.Today, K, -112 + K * 14 + K % 3, -1, -1);
  }
  AddWebData(AData, AOptions.Today);
  AddUserData(AData, AOptions.Today);
}

// Seed is the id's last six digits: "600001002" gives 1002, picking Sentences 1002 % 7 = 1, then 3
// and 5. An id that doesn't parse gives seed 0.
TDemoDocument DescribeAgendaItem(const QJsonObject &ARow)
{
  const int Seed = ARow.value("id").toString().right(6).toInt();
  QStringList Paragraphs = {QStringLiteral("Beschlussvorlage %1 der Verwaltung (%2).")
                                .arg(ARow.value("conorderid").toString(), ARow.value("editor").toString()),
                            QStringLiteral("Beratungsfolge: %1.").arg(ARow.value("committeename").toString())};
  for (int I = 0; I < 3; ++I)
    Paragraphs << Sentences[(Seed + I * 2) % Sentences.size()];
  return {QStringLiteral("TOP %1: %2").arg(ARow.value("numbering").toString(), ARow.value("name").toString()),
          Paragraphs};
}

// Uses the id's last five characters, or the whole id if shorter: "9001" picks Sentences 6 and
// then 9004 % 7 = 2.
TDemoDocument DescribeDocument(const QJsonObject &ARow, const QString &AKind)
{
  const int Seed = ARow.value("id").toString().right(5).toInt();
  QStringList Paragraphs = {AKind, ARow.value("description").toString()};
  // An empty AKind or description is dropped, so such rows get fewer paragraphs.
  Paragraphs.removeAll(QString());
  for (int I = 0; I < 2; ++I)
    Paragraphs << Sentences[(Seed + I * 3) % Sentences.size()];
  return {ARow.value("name").toString(), Paragraphs};
}
