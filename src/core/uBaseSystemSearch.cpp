// Full-text search of the active instance: word IDs of the search text and the objects holding them.
#include "uBaseSystem.h"

#include "uDatabase.h"
#include "uPageTextFile.h"

// Each getter clears its list first, so a denied instance yields an empty list instead of old
// contents; the active client filter is applied to every lookup.
void TBaseSystem::GetMeetingListByFulltextSearchResult(TMeetingList& AList, const QString& ASearchResult) {
    AList.clear();
    if (!AccessDenied())
        ActiveDB().GetMeetingListByWordIDList(AList, ASearchResult, ClientFilter());
}

void TBaseSystem::GetAgendaItemListByFulltextSearchResult(TAgendaItemList& AList, const QString& ASearchResult) {
    AList.clear();
    if (!AccessDenied())
        ActiveDB().GetAgendaItemListByWordIDList(AList, ASearchResult, ClientFilter());
}

void TBaseSystem::GetWebDocumentListByFulltextSearchResult(TWebDocumentList& AList, const QString& ASearchResult) {
    AList.clear();
    if (!AccessDenied())
        ActiveDB().GetWebDocumentListByWordIDList(AList, ASearchResult, ClientFilter());
}

void TBaseSystem::GetMeetingDocumentListByFulltextSearchResult(TMeetingDocumentList& AList,
                                                               const QString& ASearchResult) {
    AList.clear();
    if (!AccessDenied())
        ActiveDB().GetMeetingDocumentListByWordIDList(AList, ASearchResult, ClientFilter());
}

void TBaseSystem::GetAgendaItemDocumentListByFulltextSearchResult(TAgendaItemDocumentList& AList,
                                                                  const QString& ASearchResult) {
    AList.clear();
    if (!AccessDenied())
        ActiveDB().GetAgendaItemDocumentListByWordIDList(AList, ASearchResult, ClientFilter());
}

// ReadIndexState refreshes FIndexComplete before the lookup, so the index state matches this
// search. All seven lists are cleared even when access is denied.
void TBaseSystem::GetListsByByFulltextSearchResult(TMeetingList& AMeetingList, TAgendaItemList& AAgendaItemList,
                                                   TWebDocumentList& ADocList, TMeetingDocumentList& ADocMeetingList,
                                                   TAgendaItemDocumentList& ADocAIList, TNoteList& ANoteList,
                                                   TUserDocumentList& AUserDocumentList, const QString& ASearchResult) {
    ReadIndexState();
    AMeetingList.clear();
    AAgendaItemList.clear();
    ADocList.clear();
    ADocMeetingList.clear();
    ADocAIList.clear();
    ANoteList.clear();
    AUserDocumentList.clear();
    if (!AccessDenied())
        ActiveDB().GetListsByWordIDList(AMeetingList, AAgendaItemList, ADocList, ADocMeetingList, ADocAIList, ANoteList,
                                        AUserDocumentList, ASearchResult, ClientFilter());
}

void TBaseSystem::GetSearchHitsByFulltextSearchResult(TSearchHitGroups& AGroups, const QString& ASearchResult) {
    ReadIndexState();
    // Every group is emptied, but the number of groups stays as the caller passed it.
    for (TSearchHitList& list : AGroups)
        list.clear();
    if (!AccessDenied())
        ActiveDB().GetSearchHitsByWordIDList(AGroups, ASearchResult, ClientFilter());
}

TFulltextSearchResult TBaseSystem::GetFulltextSearchResult(const QString& ASearchResult) {
    ReadIndexState();
    // A denied instance yields a default-constructed result, which the slice getters then page
    // through.
    if (AccessDenied())
        return TFulltextSearchResult();
    return ActiveDB().GetFulltextSearchResult(ASearchResult, ClientFilter());
}

// AFrom and ACount page through a result from GetFulltextSearchResult; the client filter is passed
// only when that result is built, not here.
void TBaseSystem::GetFulltextSearchSlice(TMeetingList& AList, const TFulltextSearchResult& AResult, qsizetype AFrom,
                                         qsizetype ACount) {
    AList.clear();
    if (!AccessDenied())
        ActiveDB().GetFulltextSearchSlice(AList, AResult, AFrom, ACount);
}

void TBaseSystem::GetFulltextSearchSlice(TAgendaItemList& AList, const TFulltextSearchResult& AResult, qsizetype AFrom,
                                         qsizetype ACount) {
    AList.clear();
    if (!AccessDenied())
        ActiveDB().GetFulltextSearchSlice(AList, AResult, AFrom, ACount);
}

void TBaseSystem::GetFulltextSearchSlice(TWebDocumentList& AList, const TFulltextSearchResult& AResult, qsizetype AFrom,
                                         qsizetype ACount) {
    AList.clear();
    if (!AccessDenied())
        ActiveDB().GetFulltextSearchSlice(AList, AResult, AFrom, ACount);
}

void TBaseSystem::GetFulltextSearchSlice(TMeetingDocumentList& AList, const TFulltextSearchResult& AResult,
                                         qsizetype AFrom, qsizetype ACount) {
    AList.clear();
    if (!AccessDenied())
        ActiveDB().GetFulltextSearchSlice(AList, AResult, AFrom, ACount);
}

void TBaseSystem::GetFulltextSearchSlice(TAgendaItemDocumentList& AList, const TFulltextSearchResult& AResult,
                                         qsizetype AFrom, qsizetype ACount) {
    AList.clear();
    if (!AccessDenied())
        ActiveDB().GetFulltextSearchSlice(AList, AResult, AFrom, ACount);
}

void TBaseSystem::GetFulltextSearchSlice(TNoteList& AList, const TFulltextSearchResult& AResult, qsizetype AFrom,
                                         qsizetype ACount) {
    AList.clear();
    if (!AccessDenied())
        ActiveDB().GetFulltextSearchSlice(AList, AResult, AFrom, ACount);
}

void TBaseSystem::GetFulltextSearchSlice(TUserDocumentList& AList, const TFulltextSearchResult& AResult,
                                         qsizetype AFrom, qsizetype ACount) {
    AList.clear();
    if (!AccessDenied())
        ActiveDB().GetFulltextSearchSlice(AList, AResult, AFrom, ACount);
}

// There is no access check here; the getters above hide the objects of a denied instance.
QString TBaseSystem::PerformFulltextSearch(const QString& ASearchText, bool AUseAndSearch) {
    ReadIndexState();
    return ActiveDB().PerformFulltextSearch(ASearchText, AUseAndSearch);
}

void TBaseSystem::StartBackgroundSearch(TSearchRequest ARequest, TSearchCallbacks ACallbacks) {
    ReadIndexState();
    // The active client filter always replaces any client ID the caller set.
    ARequest.ClientID = ClientFilter();
    if (AccessDenied())
        ARequest.Text.clear(); // finds nothing, as the synchronous search hides everything
    // The worker runs against the active database; StopThreads and Logout stop it before that
    // database or its key changes.
    FSearchWorker.Start(ActiveDB(), std::move(ARequest), std::move(ACallbacks));
}

void TBaseSystem::CancelBackgroundSearch() { FSearchWorker.Cancel(); }

TSnippet TBaseSystem::SearchSnippet(TObjectType AObjectType, const QString& AID, const QStringList& ATerms,
                                    const QSet<QString>* AExisting) {
    // An empty snippet comes back when there are no terms, access is denied or no database is
    // active.
    if (ATerms.isEmpty() || AccessDenied() || !HasActiveDB())
        return {};
    TDBData& db = ActiveDB();
    const QString dir = db.GetInstanceDir();
    // The page-text files of the object are tried in order, and the first valid snippet wins.
    for (const QString& name : db.PageTextNames(AObjectType, AID)) {
        // When AExisting is given, names outside that set are skipped without being read.
        if (AExisting && !AExisting->contains(name))
            continue;
        TPageTexts texts;
        // A file that cannot be read is skipped and the next one is tried.
        if (!ReadPageTextFile(*FCipher, dir, name, texts))
            continue;
        TSnippet snippet = FindSnippet(texts, ATerms);
        if (snippet.IsValid())
            return snippet;
    }
    return {};
}

QSet<QString> TBaseSystem::PageTextFiles() {
    // Same guard as SearchSnippet: no file names for a denied instance or without an active
    // database.
    if (AccessDenied() || !HasActiveDB())
        return {};
    return ActiveDB().PageTextFiles();
}
