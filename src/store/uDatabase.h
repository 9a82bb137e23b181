#pragma once
// The database classes: TDBMeta (one per installation: instances, global settings) and TDBData (one per
// instance: server data, user data, word index), both on TSQLiteDatabase. They are the only access to
// the database files. Ownership: the application core owns them; the cipher passed in is not owned.
// Threads: one object is shared by the UI thread and the instance's background threads; every statement
// and every list read runs under the object's re-entrant statement lock. A Save is a delete followed by
// an insert (two statements, no transaction): a concurrent reader may miss the object in between.
// Errors: SQLite failures raise EDatabaseError; single-object reads raise EObject_NotFoundByID_Error /
// EObject_MoreThanOneWithID_Error; broken promises raise EAssertionFailed.

#include "uDataObjects.h"
#include "uDatabaseSQLite.h"
#include "uFilterSettings.h"
#include "uFulltextSearchResult.h"
#include "uWordList.h"
#include "uWordPostings.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <atomic>
#include <functional>
#include <thread>

// ---- folder layout of an instance ---------------------------------------------------------------
// Relative paths inside the instance folder, in their stored form with backslashes (they are also the
// associated text of each encrypted file). Pure text; the disk is never touched.
QString GetClientDir(const QString& AClientID);
QString GetMeetingDir(const QString& AClientID, const QString& AMeetingID);
QString GetAgendaItemDir(const QString& AClientID, const QString& AMeetingID);
QString GetWebDocumentFilename(const QString& AClientID, const QString& ADocumentID);
QString GetMeetingFilename(const QString& AClientID, const QString& AMeetingID);
QString GetMeetingDocumentFilename(const QString& AClientID, const QString& AMeetingID, const QString& ADocumentID);
QString GetAgendaItemFilename(const QString& AClientID, const QString& AMeetingID, const QString& AAgendaItemID);
// The agenda item ID takes no part in the result (all documents of a meeting's items share one folder).
QString GetAgendaItemDocumentFilename(const QString& AClientID, const QString& AMeetingID, const QString& AAgendaItemID,
                                      const QString& ADocumentID);
QString GetUserDocumentFilename(const QString& ADocumentID);
QString GetPDFVersionFilename(const QString& AVersionID); // versions\A\B\C\verABC...

// ---- comparers (negative, 0, positive) ------------------------------------------------------------
// Numbering parts compared as integers from the left, a missing part counting as 0 (1 equals 1.0).
int ComparerAgendaItemByNumbering(const TAgendaItem& ALeft, const TAgendaItem& ARight);
int ComparerPDFVersionByLastChangeDate(const TPDFVersion& ALeft, const TPDFVersion& ARight);
int ComparerPDFVersionByLastChangeDateDesc(const TPDFVersion& ALeft, const TPDFVersion& ARight);

// ---- meta database ------------------------------------------------------------------------------

class TDBMeta : public TSQLiteDatabase {
public:
    static constexpr int CurrentVersion = 2;
    using TSQLiteDatabase::TSQLiteDatabase;

    // Runs the creation script (idempotent) and stores METAVERSION 2.
    void CreateTables();
    // Migrates version 1 to 2; true at version 2. Exception "Ungültige Datenbankversion" below 1,
    // "Fehler beim Datenbank-Update" when the version is not 2 afterwards.
    bool UpdateDatabase();

    void GetInstanceList(TInstanceList& AList);    // order by id; credentials decrypted
    TInstance GetInstanceById(const QString& AID); // AID must be a decimal integer
    QString GetNextInstanceID();                   // max(id)+1, "1" for none
    void SaveInstance(const TInstance& AInst);
    void DeleteInstance(const TInstance& AInst);
    void ResetInstanceLogins(); // empties user name and password of every instance
    bool ObjectExists(const QString& AObjectID, TObjectType AObjectType);
};

// ---- instance database --------------------------------------------------------------------------

class TDBData : public TSQLiteDatabase {
public:
    static constexpr int CurrentVersion = 36;

    // Database file aDbDir + aInstanceID + ".s3db". The word list is not loaded here: StartWordListLoad
    // loads it in the background, and every operation that needs it loads it or waits for that load.
    TDBData(const QString& aInstanceID, const QString& aDbDir, TCipherData* aCipher);
    ~TDBData() override;

    QString InstanceID() const { return FInstanceID; }
    // GetDatabaseDir + instance ID + '/'.
    QString GetInstanceDir() const;

    void CreateTables(); // creation script (idempotent), METAVERSION 36
    // Migrates 15..35 step by step to 36, storing the version after each step; true at 36.
    // Exception "Ungültige Datenbankversion" (no step for the version), "Fehler beim Datenbank-Update"
    // (not 36 afterwards, also a newer version), the time-zone message in step 19, SQLite errors.
    bool UpdateDatabase();
    // The Central European time-zone check of the date conversion step (replaceable for tests).
    void SetTimeZoneCheck(std::function<bool()> ACheck) { FTimeZoneCheck = std::move(ACheck); }

    // Removes all server data and their word mappings; user data, meta and files stay.
    void DeleteAllDataWithoutUserData();

    // -- server data: reads (lists are cleared first) --
    TClient GetClientById(const QString& AID);
    TMeeting GetMeetingById(const QString& AID);
    TAgendaItem GetAgendaItemById(const QString& AID);
    TWebDocument GetWebDocumentById(const QString& AID);
    TMeetingDocument GetMeetingDocumentById(const QString& AID);
    TAgendaItemDocument GetAgendaItemDocumentById(const QString& AID);
    TCommittee GetCommitteeById(const QString& AID);
    TFunction GetFunctionById(const QString& AID);
    TParty GetPartyById(const QString& AID);
    TPerson GetPersonById(const QString& AID);

    void GetClientList(TClientList& AList);
    void GetMeetingList(TMeetingList& AList, const QString& AClientID);
    // EAssertionFailed when ADateUntil < ADateFrom (list untouched).
    void GetMeetingListByDateRange(TMeetingList& AList, TDateTime ADateFrom, TDateTime ADateUntil,
                                   const TFilterSettings& AFilter, const QString& AClientID, bool ADescending);
    void GetMeetingListWithUserDocuments(TMeetingList& AList, const TFilterSettings& AFilter, const QString& AClientID);
    void GetAgendaItemListByMeetingID(TAgendaItemList& AList, const QString& AMeetingID);
    void GetAgendaItemListByMeetingIDAndVisibility(TAgendaItemList& AList, const QString& AMeetingID, bool APublic);
    void GetWebDocumentList(TWebDocumentList& AList, const QString& AClientID);
    void GetWebDocumentListByWebFolderID(TWebDocumentList& AList, const QString& AWebFolderID,
                                         const QString& AClientID);
    void GetWebFolderList(TWebFolderList& AList, const QString& AClientID); // all clients
    void GetWebFolderListByBaseID(TWebFolderList& AList, const QString& AClientID, const QString& ABaseFolderID);
    void GetMeetingDocumentListByMeetingID(TMeetingDocumentList& AList, const QString& AMeetingID);
    void GetAgendaItemDocumentListByAgendaItemId(TAgendaItemDocumentList& AList, const QString& AAgendaItemId);
    void GetCommitteeList(TCommitteeList& AList, const QString& AClientID, bool AOnlyEntriesWithPersons);
    void GetFunctionList(TFunctionList& AList, const QString& AClientID, bool AOnlyEntriesWithPersons);
    void GetPartyList(TPartyList& AList, const QString& AClientID, bool AOnlyEntriesWithPersons);
    void GetPersonList(TPersonList& AList, const QString& AClientID);
    void GetPersonListByFunctionID(TPersonList& AList, const QString& AFunctionID);
    // Ranked: chairman, deputies 1-3, then the other members; each by surname, forename.
    void GetPersonListByCommitteeID(TPersonList& AList, const QString& ACommitteeID);
    void GetPersonListByPartyID(TPersonList& AList, const QString& APartyID);
    void GetPersonFunctionLinkList(TPersonFunctionLinkList& AList);
    void GetPersonPartyLinkList(TPersonPartyLinkList& AList);
    void GetPersonCommitteeLinkList(TPersonCommitteeLinkList& AList);
    void GetPersonFunctionLinkListByFunctionID(TPersonFunctionLinkList& AList, const QString& AFunctionID);
    void GetPersonPartyLinkListByPartyID(TPersonPartyLinkList& AList, const QString& APartyID);
    void GetPersonCommitteeLinkListByCommitteeID(TPersonCommitteeLinkList& AList, const QString& ACommitteeID);
    // Empty outputs when there is no link; with several rows the last non-null values win.
    void GetPersonLinkIDsByCommitteeID(QString& AFunctionID, QString& APartyID, const QString& APersonID,
                                       const QString& ACommitteeID);

    // Removes meetings that fail the filter (date range, committees, state, content).
    void ApplyFilter(TMeetingList& AList, const TFilterSettings& AFilter);
    // Whether an agenda item or document of the meeting has delivered content (not "404"/"498").
    bool MeetingHasContent(const QString& AMeetingID);

    // -- server data: writes (delete, then insert) --
    void SaveClient(const TClient& AClient);
    void SaveMeeting(const TMeeting& AMeeting);
    void SaveAgendaItem(const TAgendaItem& AAgendaItem);
    void SaveWebDocument(const TWebDocument& ADoc);
    void SaveWebFolder(const TWebFolder& AFolder);
    void SaveMeetingDocument(const TMeetingDocument& ADoc);
    void SaveAgendaItemDocument(const TAgendaItemDocument& ADoc);
    void SaveCommittee(const TCommittee& ACommittee);
    void SaveFunction(const TFunction& AFunction);
    void SaveParty(const TParty& AParty);
    void SavePerson(const TPerson& APerson);
    void SavePersonFunctionLink(const TPersonFunctionLink& AObj);
    void SavePersonPartyLink(const TPersonPartyLink& AObj);
    void SavePersonCommitteeLink(const TPersonCommitteeLink& AObj);

    // -- server data: deletes (rows and their word mappings; files are never touched) --
    void DeleteClient(const QString& AID, bool AWithAllSubData); // keeps web folders, unread, user data
    void DeleteMeeting(const QString& AID, bool AWithAllSubData);
    void DeleteAgendaItem(const QString& AID, bool AWithAllSubData);
    void DeleteWebDocument(const QString& AID);
    void DeleteWebFolder(const QString& AID);
    void DeleteMeetingDocument(const QString& AID);
    void DeleteAgendaItemDocument(const QString& AID);
    void DeleteCommittee(const QString& AID);
    void DeleteFunction(const QString& AID);
    void DeleteParty(const QString& AID);
    void DeletePerson(const QString& AID);
    void DeletePersonFunctionLink(const QString& APersonID, const QString& AFunctionID);
    void DeletePersonPartyLink(const QString& APersonID, const QString& APartyID);
    void DeletePersonCommitteeLink(const QString& APersonID, const QString& ACommitteeID);

    // Meeting, agenda item and both document kinds; Exception "Ungültiger Objekttyp" for other types.
    void SetSyncState(const QString& AID, TObjectType AObjectType, TSyncState AState, TDateTime ALastSync);
    // Marks everything as never synchronised, so the next synchronisation fetches everything again.
    void ForceResync();
    // Whether the object exists (clients, meetings, agenda items, documents, notes, personal documents
    // and folders); false for other types. Errors other than "not found" propagate.
    bool ObjectExists(const QString& AObjectID, TObjectType AObjectType);

    // -- notes --
    TNote GetNoteById(const QString& AID);
    void GetNoteList(TNoteList& AList, const QString& AClientID, bool AOnlyNoneDeleted);
    void GetNoteListByObject(TNoteList& AList, const QString& AObjectID, TObjectType AObjectType);
    void SaveNote(const TNote& ANote);   // EAssertionFailed for an empty ID; writes the note's word file
    void DeleteNote(const QString& AID); // soft: text wiped, isdeleted 1, last change kept

    // -- personal folders --
    TUserFolder GetUserFolderById(const QString& AID);
    void GetUserFolderList(TUserFolderList& AList, bool AOnlyNoneDeleted);
    void GetUserFolderByObject(TUserFolderList& AList, const QString& AObjectID, TObjectType AObjectType,
                               bool AOnlyNoneDeleted);
    // AOnlyNoneDeleted applies to the membership, not to the folder.
    void GetUserFolderListByUserDocumentID(TUserFolderList& AList, const QString& AUserDocumentID,
                                           bool AOnlyNoneDeleted);
    void SaveUserFolder(const TUserFolder& AFolder);
    void DeleteUserFolder(const QString& AID, TDateTime ALastChangeDateTime); // soft, with memberships
    // Moves the memberships to the newest other postbox folder (soft-deletes them when there is none),
    // then removes the folder row for good.
    void DeleteAndCleanupPostboxFolder(const QString& AID);

    // -- personal documents --
    TUserDocument GetUserDocumentById(const QString& AID);
    void GetUserDocumentList(TUserDocumentList& AList, bool AOnlyNoneDeleted);
    // AObjectType is the folder's own object type (otPostbox orders newest first).
    void GetUserDocumentListByUserFolderID(TUserDocumentList& AList, const QString& AUserFolderID,
                                           TObjectType AObjectType, bool AOnlyNoneDeleted);
    // AObjectID "-1": linked to any object of the type.
    void GetUserDocumentListByObject(TUserDocumentList& AList, const QString& AObjectID, TObjectType AObjectType,
                                     bool AOnlyNoneDeleted);
    // Linked to the meeting or to one of its documents or agenda items ("-1": to any of these types).
    void GetUserDocumentListByMeetingAndSubObjects(TUserDocumentList& AList, const QString& AMeetingID);
    void GetUserDocumentListWithoutFolder(TUserDocumentList& AList);
    // Writes the document's word file from its name. The synchronisation passes TWordFile::Keep: the word
    // file it has just written holds the server's words of the content besides the name, and must stay.
    enum class TWordFile { Write, Keep };
    void SaveUserDocument(const TUserDocument& ADoc, TWordFile AWordFile = TWordFile::Write);
    void DeleteUserDocument(const QString& AID, TDateTime ALastChangeDateTime); // soft, with links, memberships

    // -- memberships and links --
    void GetUserFolderUserDocumentList(TUserFolderUserDocumentList& AList, bool AOnlyNoneDeleted);
    void SaveUserFolderUserDocument(const TUserFolderUserDocument& AFolderDoc);
    void RemoveUserDocumentFromUserFolder(const QString& ADocID, const QString& AFolderID,
                                          TDateTime ALastChangeDateTime);
    void GetUserDocumentLinkList(TUserDocumentLinkList& AList, bool AOnlyNoneDeleted);
    void GetUserDocumentLinkListByUserDocumentID(TUserDocumentLinkList& AList, const QString& AUserDocumentID,
                                                 bool AOnlyNoneDeleted);
    void SaveUserDocumentLink(const TUserDocumentLink& ALink);
    void RemoveUserDocumentLink(const QString& ADocID, const QString& AObjectID, TObjectType AObjectType,
                                TDateTime ALastChangeDateTime);

    // -- PDF versions --
    TPDFVersion GetPDFVersion(const QString& APDFVersionID); // EObject_NotFound_Error / MoreThanOne
    void GetPDFVersionList(TPDFVersionList& AList, bool AOnlyNoneDeleted);
    void GetPDFVersionListByObject(TPDFVersionList& AList, const QString& AObjectID, TObjectType AObjectType,
                                   bool AOnlyNoneDeleted);
    // Stored versions plus the object's own content (ID "-1"), newest first; empty for other types.
    void GetPDFVersionListIncludingBaseObject(TPDFVersionList& AList, const QString& AObjectID, TObjectType AObjectType,
                                              bool AOnlyNoneDeleted);
    TPDFVersion GetLastPDFVersionByObject(const QString& AObjectID, TObjectType AObjectType);
    void SavePDFVersion(const TPDFVersion& APDFVersion);                      // EAssertionFailed for an empty ID
    void DeletePDFVersion(const QString& AID, TDateTime ALastChangeDateTime); // soft

    // -- unread markers --
    // AOrderByDate: every marker, newest first; otherwise meetings then agenda items that are stored.
    void GetUnreadItemList(TUnreadItemList& AList, const QString& AClientID, bool AUnreadOnly, bool AOrderByDate);
    void SaveUnreadItem(const TUnreadItem& AUI);                            // always stored unread
    bool MarkUnreadItemAsRead(const QString& AID, TObjectType AObjectType); // true when it was unread
    void DeleteUnreadItem(const QString& AID, TObjectType AObjectType);

    // -- word index --
    // Loads the word list file in a background thread (with a cipher; once per object: while a load runs
    // or after one finished nothing happens). Searching, indexing, saving and cleaning the list wait for it:
    // the thread holds the word-list lock when this returns. Not under that lock.
    void StartWordListLoad();
    // Waits until the background loads (word list, mappings) have ended (before keys change or files are
    // replaced). Not under the statement lock.
    void WaitForWordListLoad();
    // Whether the word list has been loaded (by a background load or on first use).
    bool WordListLoaded();
    // The mappings in memory (uWordPostings.h), loaded on a second connection in the background after
    // StartWordListLoad, kept current by every change of the mappings made through this object, and
    // used by GetFulltextSearchResult instead of a pass over the mapping table. Until they are loaded, and
    // after a change they cannot follow (a failed batch commit, a write by another connection), the
    // search reads the table and a new load starts. Whether they are loaded now:
    bool SearchPostingsLoaded();
    qint64 SearchPostingsBytes(); // their memory
    // Drops what searches keep in memory (the mappings) until the next StartWordListLoad: on lock and
    // logout. Thread: any.
    void DropSearchData();
    // Word-object mappings (plain statements; used by the deletes above and the index builder).
    void DeleteWordObjectMapping(const QString& AID, TObjectType AObjectType);
    void CleanupWordObjectMapping();        // mappings of deleted or vanished objects
    void GetWordIDList(QStringList& AList); // distinct word IDs in use, decimal text
    // Indexes one word file's plain content (Windows-1252, read from position 0) for the object: reserves
    // word IDs through "LASTWORDID", adds the new words to the word list and stores one mapping per word.
    // Thread: any (word-list lock, then statements). Errors: EDatabaseError, EConvertError (LASTWORDID).
    void AddWordsToWordList(QIODevice& AWordStream, const QString& AObjectID, TObjectType AObjectType);
    // DeleteWordObjectMapping and AddWordsToWordList as one step: one savepoint (a single commit), and on
    // failure nothing changed. The index builder indexes each word file with it.
    void ReplaceObjectWords(QIODevice& AWordStream, const QString& AObjectID, TObjectType AObjectType);
    // Adds the words (as ExtractWords gives them) that the object has no mapping for yet, as one savepoint:
    // the words of a document's PDF text beside those of its word file. Thread and errors: as above.
    void AddObjectWords(const QStringList& AWords, const QString& AObjectID, TObjectType AObjectType);

    // ---- page texts of the full-text job (uDatabasePageText.cpp) ----
    struct TFulltextSource {
        TObjectType ObjectType = TObjectType::otNONE;
        QString ObjectID;
        QString PageTextName; // the object's page-text file (uPageTextFile.h), relative
        QString SourceName;   // the stored file read for it (the newest PDF version, else the document's)
        bool FromVersion = false;
    };
    // Every stored document with a file (agenda items, web, meeting and agenda item documents, personal
    // documents not deleted), each with its newest PDF version where there is one. Stored status markers
    // ("404") and files missing on disk are left out. Errors: EDatabaseError.
    QList<TFulltextSource> GetFulltextSources();
    // The page-text files that may show where an object matched, in the order to try: a document's own;
    // an agenda item's own, then its documents'; a meeting's documents, then those of its agenda items.
    // Empty for other types. Errors: EDatabaseError.
    QStringList PageTextNames(TObjectType AObjectType, const QString& AID);
    // The page-text files in the instance folder, as relative names in the form of PageTextNames (one walk of
    // the folder). Errors: none; an unreadable subfolder is left out.
    QSet<QString> PageTextFiles();
    // A batch of indexed word files in one transaction: committing every file rewrote the pages of the
    // mapping indexes it touched (and started a checkpoint) each time. The commit is synced to the disk;
    // checkpoints wait until the WAL holds 64 MiB. BeginWordBatch begins a transaction
    // unless one is open (a caller's transaction then holds the batch); EndWordBatch commits what it began.
    // Statements of other threads in between become part of the batch. When the commit fails, the batch is
    // rolled back and the word list is read again from its file at its next use (it holds the batch's words
    // under IDs that were not kept); the error propagates. Each file stays one savepoint inside the batch.
    void BeginWordBatch();
    void EndWordBatch();
    // One mapping row per word ID (decimal text, parsed before use; EConvertError otherwise); batches of
    // at most 400 rows per statement. Nothing for an empty list.
    void SaveWordObjectMapping(const QString& AID, TObjectType AObjectType, const QStringList& AWordIDList);
    // Removes the mappings of deleted objects, then the words no object uses any more (not saved).
    void CleanupWordList();
    // Brings the posting blocks (uWordPostingBlock.h) up to the mapping table: the first call builds them
    // all (and the tables and triggers that keep them honest), later calls rebuild the blocks whose word
    // IDs' mappings changed since. A search of a process without the mappings in memory reads the blocks;
    // the words of changed blocks it reads from the table until this ran. One savepoint (also inside a
    // caller's transaction): on failure nothing changed. The index builder calls it after a complete run.
    void RefreshPostingBlocks();
    // Writes the encrypted word list file (key name = instance ID). Needs the cipher (EAssertionFailed);
    // I/O errors raise EInOutError, the old file then stays.
    void SaveWordList();
    // The word list entries "WORD=ID" in list order (a copy taken under the word-list lock).
    QStringList GetWordListEntries();
    // The search result text: "" (no match), "id,id,..." (any of them), groups joined by "|" (AND: every
    // group must match) or "-1" (AND search with a term that matched nothing). Holds the word-list lock
    // while the substring index answers, so a search never sees a half-changed list. More than
    // MaxSearchTerms terms (space-separated parts, in an AND search of all terms) raise Exception with a
    // German message before anything is searched. Thread: any.
    static constexpr qsizetype MaxSearchTerms = 50;
    QString PerformFulltextSearch(const QString& ASearchText, bool AUseAndSearch);
    // The objects matching a search result text (lists cleared first); EConvertError for a result text
    // that is not made of word IDs.
    void GetMeetingListByWordIDList(TMeetingList& AList, const QString& AWordIdList, const QString& AClientID);
    void GetAgendaItemListByWordIDList(TAgendaItemList& AList, const QString& AWordIdList, const QString& AClientID);
    void GetWebDocumentListByWordIDList(TWebDocumentList& AList, const QString& AWordIdList, const QString& AClientID);
    void GetMeetingDocumentListByWordIDList(TMeetingDocumentList& AList, const QString& AWordIdList,
                                            const QString& AClientID);
    void GetAgendaItemDocumentListByWordIDList(TAgendaItemDocumentList& AList, const QString& AWordIdList,
                                               const QString& AClientID);
    // The objects of a search result text per group, as IDs in list order (uFulltextSearchResult.h); nothing
    // is decrypted. The search page counts with it and reads slices. EConvertError as above.
    TFulltextSearchResult GetFulltextSearchResult(const QString& AWordIdList, const QString& AClientID);
    // Rows [AFrom, AFrom + ACount) of one group of a result, in the group's order (list cleared first); the
    // list type names the group. Rows deleted since the result was made are missing; a range beyond the
    // group gives fewer rows or none.
    void GetFulltextSearchSlice(TMeetingList& AList, const TFulltextSearchResult& AResult, qsizetype AFrom,
                                qsizetype ACount);
    void GetFulltextSearchSlice(TAgendaItemList& AList, const TFulltextSearchResult& AResult, qsizetype AFrom,
                                qsizetype ACount);
    void GetFulltextSearchSlice(TWebDocumentList& AList, const TFulltextSearchResult& AResult, qsizetype AFrom,
                                qsizetype ACount);
    void GetFulltextSearchSlice(TMeetingDocumentList& AList, const TFulltextSearchResult& AResult, qsizetype AFrom,
                                qsizetype ACount);
    void GetFulltextSearchSlice(TAgendaItemDocumentList& AList, const TFulltextSearchResult& AResult, qsizetype AFrom,
                                qsizetype ACount);
    void GetFulltextSearchSlice(TNoteList& AList, const TFulltextSearchResult& AResult, qsizetype AFrom,
                                qsizetype ACount);
    void GetFulltextSearchSlice(TUserDocumentList& AList, const TFulltextSearchResult& AResult, qsizetype AFrom,
                                qsizetype ACount);
    // The meetings and agenda items with these IDs (list cleared first), in the order of AIDs; IDs without
    // a row are left out. One statement however many IDs (the lines of a search slice name them).
    void GetMeetingListByIDs(TMeetingList& AList, const QStringList& AIDs);
    void GetAgendaItemListByIDs(TAgendaItemList& AList, const QStringList& AIDs);
    // All seven kinds at once (each list cleared first); an object is found through mappings of its own type.
    // Each group's order is taken as rowids, then its rows are read in stored order and put in place. Long
    // results outside a transaction share the groups by estimated work with a second thread on a second
    // connection, one group possibly cut between them (the lists are filled when the call returns).
    void GetListsByWordIDList(TMeetingList& AMeetingList, TAgendaItemList& AAgendaItemList, TWebDocumentList& ADocList,
                              TMeetingDocumentList& ADocMeetingList, TAgendaItemDocumentList& ADocAIList,
                              TNoteList& ANoteList, TUserDocumentList& AUserDocumentList, const QString& AWordIdList,
                              const QString& AClientID);
    // The same objects in the same groups and order, each only as its ID and name (one decryption per row
    // instead of every encrypted column): what a long plain listing of a result needs.
    void GetSearchHitsByWordIDList(TSearchHitGroups& AGroups, const QString& AWordIdList, const QString& AClientID);

protected:
    // Writes the encrypted word file of a note (its text) or personal document (its name); nothing for an
    // empty text. EAssertionFailed for another type or without cipher, EInOutError for an ID that is no
    // file name or an I/O failure.
    void WriteObjectWordFile(const QString& AID, TObjectType AObjectType, const QString& AText);
    // Loads the word list file of the instance folder unless it is loaded; a missing or undecryptable file
    // leaves the list empty. Takes FCritSectionWordList; every use of FWordList goes through it, under that lock.
    void RequireWordList();
    // The mapping rows of SaveWordObjectMapping and of an indexed file, in the order of AWordIDs: one
    // statement whatever their number (a failure stores none of them).
    void InsertWordObjectMappings(const QString& AID, TObjectType AObjectType, const QList<qint64>& AWordIDs);

    // The word list; guarded by FCritSectionWordList, and loaded once FWordListLoaded is set.
    TWordList FWordList;
    bool FWordListLoaded = false;
    // Applies a change of the mapping table, just made, to the mappings in memory (when loaded). Every
    // change of the table goes through here or through DropPostings.
    void ChangePostings(const std::function<void(TWordPostings&)>& AChange);
    // Forgets the mappings in memory after a change they cannot follow; the next search loads them again.
    void DropPostings();
    // A rolled-back transaction may have held mapping changes they followed.
    void RolledBack() override { DropPostings(); }

private:
    // First of ACount new word IDs ("LASTWORDID" := first + ACount). Caller holds the word-list lock.
    qint64 ReserveWordIDs(qsizetype ACount);
    // The statement of DeleteWordObjectMapping alone (the caller updates the mappings in memory).
    void DeleteMappingRows(const QString& AID, TObjectType AObjectType);
    void IndexWords(QIODevice& AWordStream, const QString& AObjectID, TObjectType AObjectType, bool AReplace);
    enum class TMapMode { Add, Replace, AddMissing };
    void MapWords(const QStringList& AWords, const QString& AObjectID, TObjectType AObjectType, TMapMode AMode);
    // The comma-separated IDs of the words containing ATerm. Caller holds the word-list lock and has
    // prepared the list for searching.
    QString WordIDSearch(const QString& ATerm);
    // "where id in (<objects of the type matching the search result>)" plus the client condition.
    QString WordIDCondition(const QString& AWordIdList, TObjectType AObjectType, const QString& AClientID,
                            TSQLParams& AParams);
    QString WordListFileName() const;
    // The objects mapped to a word of every word-ID group (each ascending, none empty), from the posting
    // blocks plus, for blocks changed since the last RefreshPostingBlocks, the mapping table: ACall(type,
    // object ID bytes) for each, once. False (and nothing called) when the blocks were never built, a
    // trigger that keeps them is missing or a dictionary row is damaged: the caller then reads the table.
    // Holds the statement lock.
    bool ForEachBlockMatch(const std::vector<std::vector<qint64>>& AGroups,
                           const std::function<void(int AType, std::string_view AObjectID)>& ACall);
    // Reads the rows of AIDs (any order, possibly many) with AReader and puts them into the order of AIDs.
    template <typename TList, typename TReader>
    void ReadRowsByIDs(TList& AList, const QStringList& AIDs, TReader AReader);
    // The IDs of a result's group (index into TFulltextSearchResult::Groups) in list order, taken at the
    // first call and kept in the result.
    QStringList SearchGroupIDs(const TFulltextSearchResult& AResult, int AGroup);
    // Fills the group rows of a result (a tuple of one row reader per group, uDatabaseSearchResult.cpp): each
    // group's order and rows, shared with a second connection when long.
    template <typename TGroups>
    void ReadSearchGroups(TGroups& AGroups, const TFulltextSearchResult& AResult, const QString& AClientID);
    // Rows [AFrom, AFrom + ACount) of a result's group.
    template <typename TList, typename TReader>
    void ReadSearchSlice(TList& AList, const TFulltextSearchResult& AResult, TObjectType AGroup, qsizetype AFrom,
                         qsizetype ACount, TReader AReader);

private:
    // Row readers: "select ... from <table> <condition> <order>" with bound values.
    void ReadMeetings(TMeetingList& AList, const QString& ACondition, const QString& AOrder, const TSQLParams& AParams);
    void ReadAgendaItems(TAgendaItemList& AList, const QString& ACondition, const QString& AOrder,
                         const TSQLParams& AParams);
    void ReadWebDocuments(TWebDocumentList& AList, const QString& ACondition, const QString& AOrder,
                          const TSQLParams& AParams);
    void ReadWebFolders(TWebFolderList& AList, const QString& ACondition, const QString& AOrder,
                        const TSQLParams& AParams);
    void ReadMeetingDocuments(TMeetingDocumentList& AList, const QString& ACondition, const QString& AOrder,
                              const TSQLParams& AParams);
    void ReadAgendaItemDocuments(TAgendaItemDocumentList& AList, const QString& ACondition, const QString& AOrder,
                                 const TSQLParams& AParams);
    void ReadClients(TClientList& AList, const QString& ACondition, const QString& AOrder, const TSQLParams& AParams);
    void ReadCommittees(TCommitteeList& AList, const QString& ACondition, const QString& AOrder,
                        const TSQLParams& AParams);
    void ReadParties(TPartyList& AList, const QString& ACondition, const QString& AOrder, const TSQLParams& AParams);
    void ReadFunctions(TFunctionList& AList, const QString& ACondition, const QString& AOrder,
                       const TSQLParams& AParams);
    void ReadPersonsSQL(TPersonList& AList, const QString& ASQL, const TSQLParams& AParams);
    void ReadPersons(TPersonList& AList, const QString& ACondition, const QString& AOrder, const TSQLParams& AParams);
    void ReadNotes(TNoteList& AList, const QString& ACondition, const QString& AOrder, const TSQLParams& AParams);
    void ReadUserFolders(TUserFolderList& AList, const QString& ACondition, const QString& AOrder,
                         const TSQLParams& AParams);
    void ReadUserDocuments(TUserDocumentList& AList, const QString& ACondition, const QString& AOrder,
                           const TSQLParams& AParams);
    void ReadUserFolderUserDocuments(TUserFolderUserDocumentList& AList, const QString& ACondition,
                                     const TSQLParams& AParams);
    void ReadUserDocumentLinks(TUserDocumentLinkList& AList, const QString& ACondition, const TSQLParams& AParams);
    void ReadPDFVersions(TPDFVersionList& AList, const QString& ACondition, const QString& AOrder,
                         const TSQLParams& AParams);
    void ReadUnreadItems(TUnreadItemList& AList, const QString& ASQL, const TSQLParams& AParams);

    void ReadRankedPersons(TPersonList& AList, const QString& ALinkTable, const QString& ALinkColumn,
                           const QString& AGroupTable, const QString& AID);
    void DeleteByColumn(const QString& ATable, const QString& AColumn, TObjectType AObjectType, const QString& AValue);
    void MarkDeleted(const QString& ATable, const QString& AColumn, const QString& AID, TDateTime ALastChangeDateTime);

    void MigrateStep(int AVersion);

    QString FInstanceID;
    std::function<bool()> FTimeZoneCheck;
    bool FWordBatchOwned = false; // BeginWordBatch began a transaction (guarded by the statement lock)
    std::mutex FLoaderLock;       // guards FWordListLoader and FPostingsLoader
    std::thread FWordListLoader;  // the background load, joined by WaitForWordListLoad and the destructor
    // The mappings in memory. FPostingsLock guards the members below it and is taken last: nothing else
    // is locked while it is held.
    // Starts the loader thread when the mappings are wanted and neither loaded nor being loaded. (The
    // loader takes the statement lock: WaitForWordListLoad, which waits for it, must not be called under it.)
    void StartPostingsLoad();
    void LoadPostings(); // the loader thread
    // Whether the mappings in memory are loaded and no other connection has changed the file since (else
    // they are dropped). The caller holds the statement lock, so the answer holds while it does.
    bool PostingsCurrent();
    std::thread FPostingsLoader;
    std::mutex FPostingsLock;
    TWordPostings FPostings;
    bool FPostingsWanted = false; // StartWordListLoad asked for them (until DropSearchData)
    bool FPostingsLoaded = false;
    bool FPostingsLoading = false;            // the loader thread runs
    std::atomic<bool> FPostingsAbort = false; // the destructor ends a running load early
    quint64 FPostingsChanges = 0;             // changes of the mappings made through this object
    qint64 FPostingsDataVersion = 0;          // the file's data_version the loaded mappings belong to
};
