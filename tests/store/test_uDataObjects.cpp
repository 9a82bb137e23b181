/*
 * Tests of the record types' Create factories, derived texts, setters and Equals. Each test builds
 * records from literal arguments and checks which field each argument lands in, which texts the
 * accessors give, and which inputs make Create throw EAssertionFailed. Many Create overloads take
 * long runs of arguments of one type, so the tests give every position its own value, numbered or
 * dated apart, so that a swapped pair fails a comparison instead of passing silently. The last
 * test checks that a TDataObject wrapper keeps its own copy of the record it was built from.
 */
#include "uDataObjects.h"

#include <gtest/gtest.h>

#include <memory>

namespace {
// Distinct text per argument position, e.g. Arg(3) is "a3", so a field filled from the wrong
// position fails its comparison.
QString Arg(int n) { return QStringLiteral("a%1").arg(n); }

// All 30 free-text arguments are "f1" to "f30" in argument order, and the three dates are derived
// from 4 March 2021 by different offsets, so the snapshot, expiry and last-sync fields can be told
// apart.
TMeeting MeetingWithNumberedFreetexts() {
    // Free-text argument k (1-based) carries the text "fk".
    auto f = [](int k) { return QStringLiteral("f%1").arg(k); };
    const TDateTime d = TDateTime::EncodeDate(2021, 3, 4);
    return TMeeting::Create("M1", "Rat", "C1", d, 1, 0, TDateTime::EncodeTime(17, 0, 0), TDateTime(),
                            TDateTime::EncodeTime(19, 0, 0), TDateTime(), TDateTime::EncodeTime(16, 30, 0),
                            TMeetingState::msNiederschrift, "12/2021", d.AddDays(30), d.AddDays(-1), "Hauptausschuss",
                            "K7", "Rathaus", f(1), f(2), f(3), f(4), f(5), f(6), f(7), f(8), f(9), f(10), f(11), f(12),
                            f(13), f(14), f(15), f(16), f(17), f(18), f(19), f(20), f(21), f(22), f(23), f(24), f(25),
                            f(26), f(27), f(28), f(29), f(30), d.AddDays(-2), TSyncState::ssSuccessful);
}
} // namespace

TEST(TMeeting, CreateKeepsArgumentOrderAndFreetextPairs) {
    const TMeeting m = MeetingWithNumberedFreetexts();
    // The snapshot argument is d.AddDays(-1), so 2021-03-04 gives 2021-03-03; the expiry is
    // d.AddDays(30), 2021-03-04 plus 30 days gives 2021-04-03.
    EXPECT_EQ(m.FSnapdatetime, TDateTime::EncodeDate(2021, 3, 3));
    EXPECT_EQ(m.FExpirationdate, TDateTime::EncodeDate(2021, 4, 3));
    EXPECT_EQ(m.FLastSync, TDateTime::EncodeDate(2021, 3, 2));
    EXPECT_EQ(m.FCommitteeName, "Hauptausschuss");
    EXPECT_EQ(m.FCommitteeID, "K7");
    EXPECT_EQ(m.FLocationName, "Rathaus");
    // The absolute start time comes after both end times in the argument list; checking it and the
    // public end time catches a shift within that run of TDateTime arguments.
    EXPECT_EQ(m.FAbsolutestarttime, TDateTime::EncodeTime(16, 30, 0));
    EXPECT_EQ(m.FPublicendtime, TDateTime::EncodeTime(19, 0, 0));
    // Pair 7 is the 13th and 14th free-text argument.
    EXPECT_EQ(m.FFreetext7Caption, "f13");
    EXPECT_EQ(m.FFreetext7Content, "f14");
    EXPECT_EQ(m.FFreetext1Caption, "f1");
    EXPECT_EQ(m.FFreetext15Content, "f30");
    // Pair n takes caption argument 2n-1 and content argument 2n; n = 15 gives "f29" and "f30".
    for (int n = 1; n <= TMeeting::FreetextCount; ++n) {
        EXPECT_EQ(m.FreetextCaption(n), QStringLiteral("f%1").arg(2 * n - 1));
        EXPECT_EQ(m.FreetextContent(n), QStringLiteral("f%1").arg(2 * n));
    }
    // The pair accessors accept only 1 to 15; 0 and 16 are the values just outside that range and
    // both throw.
    EXPECT_THROW(m.FreetextCaption(0), EAssertionFailed);
    EXPECT_THROW(m.FreetextContent(16), EAssertionFailed);
}

TEST(TMeeting, StateTexts) {
    TMeeting m = MeetingWithNumberedFreetexts();
    EXPECT_EQ(m.MeetingStateAsText(), "Niederschrift");
    EXPECT_EQ(m.MeetingSyncStateAsText(), "Synchronisierung erfolgreich");
    // The state texts follow the field values, so changing the fields after Create changes the
    // texts without any other call.
    m.FMeetingstate = TMeetingState::msAlle;
    m.FSyncState = TSyncState::ssUpdateMetaOnly;
    EXPECT_EQ(m.MeetingStateAsText(), "[Alle]");
    EXPECT_EQ(m.MeetingSyncStateAsText(), "Meta-Update notwendig");
}

// Only restricted == 0 counts as public; 1, 2 and -1 all give the non-public texts.
TEST(TAgendaItem, VisibilityFollowsRestricted) {
    struct Case {
        int restricted;
        bool isPublic;
        const char* text;
        const char* shortText;
    };
    const Case cases[] = {{0, true, "öffentlich", "ö"},
                          {1, false, "nichtöffentlich", "nö"},
                          {2, false, "nichtöffentlich", "nö"},
                          {-1, false, "nichtöffentlich", "nö"}};
    // The fixed fields are checked on each pass as well, so the restricted argument is shown not
    // to shift the arguments that follow it.
    for (const Case& c : cases) {
        const TAgendaItem a = TAgendaItem::Create(
            "A1", "TOP", "C1", "M1", "3.1", "Vorlage", c.restricted, "V9", 2, "Amt 10", 4, "Rat", "K7", "Beschluss",
            TDateTime::EncodeDate(2021, 1, 5), "G-17", "c1\\m1\\a1", TDateTime(), TDateTime(), TSyncState::ssNone);
        EXPECT_EQ(a.IsPublic(), c.isPublic) << c.restricted;
        EXPECT_EQ(a.VisibilityAsText(), QString::fromUtf8(c.text)) << c.restricted;
        EXPECT_EQ(a.VisibilityAsShortText(), QString::fromUtf8(c.shortText)) << c.restricted;
        EXPECT_EQ(a.FConorder_order, 2);
        EXPECT_EQ(a.FOrderinmeeting, 4);
        EXPECT_EQ(a.FGlobalid, "G-17");
        EXPECT_EQ(a.FInternalFilename, "c1\\m1\\a1");
    }
}

// Create takes the expiry date before the deleted flag and the description last; the three dates
// differ (creation, one day later, next year), so any swap between them fails.
TEST(TUserDocument, CreateTakesExpiryBeforeDeletionAndDescriptionLast) {
    const TDateTime created = TDateTime::EncodeDateTime(2021, 2, 1, 8, 0, 0);
    const TDateTime changed = created.AddDays(1);
    const TDateTime expiry = TDateTime::EncodeDate(2022, 1, 1);
    const TUserDocument d =
        TUserDocument::Create("D1", "Antrag", ".pdf", "c1\\ud\\D1", created, changed, expiry, true, "Beschreibung");
    EXPECT_EQ(d.FCreationDatetime, created);
    EXPECT_EQ(d.FLastChangeDateTime, changed);
    EXPECT_EQ(d.FExpirationDate, expiry);
    EXPECT_TRUE(d.FIsDeleted);
    EXPECT_EQ(d.FDescription, "Beschreibung");
}

TEST(TPerson, CreateMapsItsOwnArgumentOrder) {
    // All 18 arguments are QString, so the pairs below tie each field to the argument position it
    // must come from.
    const TPerson p = TPerson::Create(Arg(0), Arg(1), Arg(2), Arg(3), Arg(4), Arg(5), Arg(6), Arg(7), Arg(8), Arg(9),
                                      Arg(10), Arg(11), Arg(12), Arg(13), Arg(14), Arg(15), Arg(16), Arg(17));
    const std::pair<QString, int> fields[] = {{p.FID, 0},
                                              {p.FDisplayName, 1},
                                              {p.FForename, 2},
                                              {p.FSurname, 3},
                                              {p.FTitle, 4},
                                              {p.FSalutationType, 5},
                                              {p.FSalutationTypePostalAddress, 6},
                                              {p.FCity, 7},
                                              {p.FStreet, 8},
                                              {p.FZip, 9},
                                              {p.FEmail1, 10},
                                              {p.FEmail2, 11},
                                              {p.FFax1, 12},
                                              {p.FFax2, 13},
                                              {p.FMobile1, 14},
                                              {p.FMobile2, 15},
                                              {p.FPhone1, 16},
                                              {p.FPhone2, 17}};
    for (const auto& [value, n] : fields)
        EXPECT_EQ(value, Arg(n));
}

// Equals compares text fields with exact case, so "Ulm" and "ulm" differ; each record type gets
// one changed field to show that the field takes part in the comparison.
TEST(DirectoryRecords, EqualsComparesEveryFieldCaseSensitively) {
    const TPerson p = TPerson::Create("P1", "Dr. Anna Muster", "Anna", "Muster", "Dr.", "Frau", "Frau", "Ulm",
                                      "Hauptstr. 1", "89073", "a@x.de", "", "", "", "", "", "0731", "");
    TPerson q = p;
    EXPECT_TRUE(p.Equals(q));
    q.FCity = "ulm";
    EXPECT_FALSE(p.Equals(q));
    // q is reset to p first, so only FSalutationTypePostalAddress differs in the second
    // comparison.
    q = p;
    q.FSalutationTypePostalAddress = "Herr";
    EXPECT_FALSE(p.Equals(q));

    const TCommittee c = TCommittee::Create("K1", "Rat", "C1", "10", "P1", "P2", "", "");
    TCommittee c2 = c;
    EXPECT_TRUE(c.Equals(c2));
    c2.FChairmanDeputy3ID = "P3";
    EXPECT_FALSE(c.Equals(c2));
    const TParty party = TParty::Create("F1", "Liste A", "C1", "1", "P1", "", "", "");
    EXPECT_EQ(party.FChairmanID, "P1");
    EXPECT_TRUE(party.Equals(TParty::Create("F1", "Liste A", "C1", "1", "P1", "", "", "")));
    EXPECT_FALSE(party.Equals(TParty::Create("F1", "Liste a", "C1", "1", "P1", "", "", "")));

    const TFunction f = TFunction::Create("R1", "Vorsitz", "C1", "1", "Vorsitzender", "Vorsitzende");
    EXPECT_EQ(f.FFemaleName, "Vorsitzende");
    EXPECT_FALSE(f.Equals(TFunction::Create("R1", "Vorsitz", "C1", "1", "Vorsitzender", "vorsitzende")));

    const TPersonCommitteeLink l = TPersonCommitteeLink::Create("P1", "K1", "R1", "F1");
    EXPECT_EQ(l.FFunctionID, "R1");
    EXPECT_EQ(l.FPartyID, "F1");
    EXPECT_TRUE(l.Equals(TPersonCommitteeLink::Create("P1", "K1", "R1", "F1")));
    // An empty party ID differs from "F1"; an empty field is compared like any other value.
    EXPECT_FALSE(l.Equals(TPersonCommitteeLink::Create("P1", "K1", "R1", "")));
    EXPECT_FALSE(TPersonFunctionLink::Create("P1", "R1").Equals(TPersonFunctionLink::Create("P1", "r1")));
    EXPECT_FALSE(TPersonPartyLink::Create("P1", "F1").Equals(TPersonPartyLink::Create("P2", "F1")));
}

// Records created on the device must come with an ID: an empty ID makes each of these four Create
// calls throw.
TEST(UserRecords, DeviceMadeRecordsRequireAnID) {
    const TDateTime t = TDateTime::EncodeDate(2021, 1, 1);
    EXPECT_THROW(TNote::Create("", "n", "M1", TObjectType::otMeeting, "C1", t, t, "x", false), EAssertionFailed);
    EXPECT_THROW(TUserFolder::Create("", "n", "-1", TObjectType::otNONE, t, t, false), EAssertionFailed);
    EXPECT_THROW(TUserDocument::Create("", "n", ".pdf", "f", t, t, t, false, ""), EAssertionFailed);
    EXPECT_THROW(TPDFVersion::Create("", "M1", TObjectType::otMeeting, "f", t, t, false, ".pdf"), EAssertionFailed);
    // EXPECT_THROW above already checks that this call throws; the try block repeats it only to
    // look at the message, which names the source file.
    try {
        TNote::Create("", "n", "M1", TObjectType::otMeeting, "C1", t, t, "x", false);
    } catch (const EAssertionFailed& e) {
        EXPECT_TRUE(e.Message().contains("uDataObjects")) << e.Message().toStdString();
    }
    // The pseudo-version of the downloaded content has the ID "-1".
    EXPECT_EQ(TPDFVersion::Create("-1", "M1", TObjectType::otMeeting, "f", t, t, false, ".pdf").FID, "-1");
}

// The setters stamp FLastChangeDateTime with a time later than the 2020 value given at creation;
// FCreationDateTime stays as given.
TEST(UserRecords, UserEditsStampTheLastChange) {
    const TDateTime old = TDateTime::EncodeDate(2020, 1, 1);
    TNote n = TNote::Create("N1", "Titel", "M1", TObjectType::otMeeting, "C1", old, old, "Text", false);
    n.SetNote("Neu");
    EXPECT_EQ(n.FNote, "Neu");
    EXPECT_GT(n.FLastChangeDateTime, old);
    // Resetting the stamp between the two setters makes the second check depend on SetName alone.
    n.FLastChangeDateTime = old;
    n.SetName("Neuer Titel");
    EXPECT_GT(n.FLastChangeDateTime, old);
    EXPECT_EQ(n.FCreationDateTime, old);

    TUserFolder f = TUserFolder::Create("F1", "Alt", "-1", TObjectType::otNONE, old, old, false);
    f.SetName("Neu");
    EXPECT_GT(f.FLastChangeDateTime, old);
    TUserDocument d = TUserDocument::Create("D1", "Alt", ".pdf", "f", old, old, TDateTime(), false, "");
    d.SetName("Neu");
    EXPECT_GT(d.FLastChangeDateTime, old);
}

TEST(OtherRecords, CreateSetsFieldsAndDefaults) {
    // Create has no argument for FAccessDenied; the test expects it to start false.
    const TInstance i = TInstance::Create("1", "Stadt", "https://ris.example", "user", "pw", true);
    EXPECT_FALSE(i.FAccessDenied);
    EXPECT_TRUE(i.FSyncEnabled);
    EXPECT_EQ(i.FRISPassword, "pw");

    const TDateTime t = TDateTime::EncodeDate(2021, 6, 1);
    const TAgendaItemDocument ad = TAgendaItemDocument::Create("AD1", "Anlage", "C1", "M1", "A1", t, ".pdf", "404", 3,
                                                               t.AddDays(1), t.AddDays(2), TSyncState::ssIncomplete);
    EXPECT_EQ(ad.FAgendaitemid, "A1");
    EXPECT_EQ(ad.FOrder, 3);
    EXPECT_EQ(ad.FSnapdatetime, t.AddDays(1));
    EXPECT_EQ(ad.FLastSync, t.AddDays(2));
    // TWebDocument takes last sync before the snapshot time, so here one day after t is the last
    // sync and two days after is the snapshot, unlike TAgendaItemDocument above.
    const TWebDocument wd =
        TWebDocument::Create("W1", "Satzung", "C1", t, ".pdf", "w1", t.AddDays(1), t.AddDays(2), "Beschreibung", "-1");
    EXPECT_EQ(wd.FLastSync, t.AddDays(1));
    EXPECT_EQ(wd.FSnapDatetime, t.AddDays(2));
    EXPECT_EQ(wd.FFolderID, "-1");
    const TUnreadItem u = TUnreadItem::Create("M1", TObjectType::otMeeting, "Rat", "C1", "update", t, true);
    EXPECT_EQ(u.FOp, "update");
    EXPECT_TRUE(u.FIsRead);
    const TUserDocumentLink link = TUserDocumentLink::Create("D1", "A1", TObjectType::otAgendaItem, t, false);
    EXPECT_EQ(link.FObjectType, TObjectType::otAgendaItem);
}

// The wrapper is built from doc, and doc is changed afterwards; FData still holding "Einladung"
// shows the wrapper has its own copy, and the cast to another wrapper type yields nullptr.
TEST(TDataObject, WrapperHoldsAnIndependentCopy) {
    TMeetingDocument doc = TMeetingDocument::Create("MD1", "Einladung", "C1", "M1", 0, ".pdf", "c1\\md1", TDateTime(),
                                                    TDateTime(), TSyncState::ssNone);
    std::unique_ptr<TDataObject> wrapped = std::make_unique<TMeetingDocumentObject>(doc);
    doc.FName = "geändert";
    const auto* typed = dynamic_cast<TMeetingDocumentObject*>(wrapped.get());
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->FData.FName, "Einladung");
    EXPECT_EQ(dynamic_cast<TUserDocumentObject*>(wrapped.get()), nullptr);
}
