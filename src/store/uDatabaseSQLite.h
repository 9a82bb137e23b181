#pragma once
// TSQLiteDatabase: one SQLite connection with its statement lock, statement execution, scripts and
// the key/value meta table. The SQLite C API is wrapped here and nowhere else.

#include "uDateTime.h"
#include "uErrors.h"

#include <QByteArrayView>
#include <QHash>
#include <QMutex>
#include <QRecursiveMutex>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;
class QIODevice;
class TCipherData;
class TSQLiteDatabase;

// A failure reported by SQLite (open, prepare, step), with SQLite's message.
class EDatabaseError : public Exception {
public:
    using Exception::Exception;
};

// Positional statement values: QString (text), int/qint64/bool (integer), QByteArray (blob). Date-times are passed as
// the ISO text made by TSQLiteDatabase::DateParam, encrypted columns as the text made by EncryptValue.
using TSQLParams = QVariantList;

// One result row during a read. Columns are addressed by name (lower case; the first column of that
// name wins in a join). Valid only inside the row callback of TSQLiteDatabase::Query.
class TSQLiteRow {
public:
    QString Text(const char* AColumn) const;
    qint64 Int(const char* AColumn) const;
    bool Bool(const char* AColumn) const;          // any non-zero value is true
    TDateTime DateTime(const char* AColumn) const; // stored UTC ISO text to local time; not a date: empty
    QString Decrypted(const char* AColumn) const;  // empty stored text reads as empty
    // By position, for selects without column names of their own (count(*), joins of ids).
    int ColumnCount() const;
    bool IsNull(int AIndex) const;
    QString Text(int AIndex) const;
    qint64 Int(int AIndex) const;
    // The stored UTF-8 bytes without conversion; valid until the next row (for comparing and hashing).
    QByteArrayView Utf8(int AIndex) const;
    // The stored bytes of a blob column without conversion; valid until the next row.
    QByteArrayView Blob(int AIndex) const;

private:
    friend class TSQLiteDatabase;
    TSQLiteRow(sqlite3_stmt* AStmt, const QHash<QString, int>& AColumns, const TSQLiteDatabase& ADB)
        : FStmt(AStmt), FColumns(AColumns), FDB(ADB) {}
    int Index(const char* AColumn) const;
    sqlite3_stmt* FStmt;
    const QHash<QString, int>& FColumns;
    const TSQLiteDatabase& FDB;
};

class TSQLiteDatabase {
public:
    // Creates the (closed) connection object. ACipher is not owned and may be null; it must outlive
    // this object. Not copyable. Thread: any; all operations are serialised by the statement lock.
    explicit TSQLiteDatabase(TCipherData* ACipher);
    virtual ~TSQLiteDatabase();
    TSQLiteDatabase(const TSQLiteDatabase&) = delete;
    TSQLiteDatabase& operator=(const TSQLiteDatabase&) = delete;

    // Sets the database file (closes an open connection first). A missing file is created on first use.
    void SetDatabaseFilename(const QString& aFilename);
    QString GetDatabaseFilename() const;
    // Folder of the database file with a trailing '/'.
    QString GetDatabaseDir() const;
    // Opens explicitly (busy timeout, WAL journal); every statement opens on demand. EDatabaseError.
    void Open();
    void Close();
    bool IsOpen() const;

    // One non-select statement with ":name" placeholders bound in order of appearance; returns the
    // number of rows changed. EAssertionFailed for a select, Exception when the placeholder count
    // differs from AParams, EDatabaseError for SQLite failures.
    int ExecuteSQL(const QString& ASQL, const TSQLParams& AParams = {});
    // Statements separated by ASQLDelimiter, run in one transaction that is committed in every case
    // (statements before a failing one stay applied; the error propagates). Returns rows changed.
    int ExecuteSQLScript(const QString& ASQL, QChar ASQLDelimiter);
    // Runs AWork (statements of this object) under the statement lock in one transaction, joining one that
    // is open already; committed in every case (what ran before a failure stays applied; the error
    // propagates). Many small writes then cost one commit instead of one each.
    void RunInTransaction(const std::function<void()>& AWork);
    // Reads the UTF-8 file and runs it as a script. EInOutError "Datei ... nicht gefunden".
    int ExecuteSQLScriptFromFile(const QString& AFilename, QChar ASQLDelimiter);
    // Runs a compiled-in script (statements separated by '|'). Exception for an unknown name.
    void ImportDataFromResource(const QString& AResName);

    // A select with bound values; ARow is called per row while the statement lock is held, so the
    // callback may run further statements of this object (the lock is re-entrant). EDatabaseError.
    void Query(const QString& ASQL, const TSQLParams& AParams, const std::function<void(const TSQLiteRow&)>& ARow);

    // Meta values; tags are case-insensitive (stored upper case). Reads return the default when the
    // tag is missing; AsInt/AsBool raise EConvertError for malformed stored text.
    QString GetMetaFieldValue(const QString& ATag, const QString& ADefaultValue);
    int GetMetaFieldValueAsInt(const QString& ATag, int ADefaultValue);
    bool GetMetaFieldValueAsBool(const QString& ATag, bool ADefaultValue);
    TDateTime GetMetaFieldValueAsDateTime(const QString& ATag, const QString& ADefaultValue);
    // The stored value decrypted; the default (and an empty value) is returned as it is.
    QString GetMetaFieldValueDecrypted(const QString& ATag, const QString& ADefaultValue);
    void SetMetaFieldValue(const QString& ATag, const QString& AValue);
    void SetMetaFieldValue(const QString& ATag, const char* AValue) {
        SetMetaFieldValue(ATag, QString::fromUtf8(AValue));
    }
    void SetMetaFieldValue(const QString& ATag, int AValue);
    void SetMetaFieldValue(const QString& ATag, bool AValue); // "-1" / "0"
    void SetMetaFieldValue(const QString& ATag, const TDateTime& AValue);
    void SetMetaFieldValueEncrypted(const QString& ATag, const QString& AValue);
    // "METAVERSION" as integer; -1 when missing, malformed or unreadable. Never throws.
    int GetMetaVersion();

    QString GetSQLiteVersion();
    QString GetSQLiteSourceId();
    QString GetSQLiteCompileOptions();

    // Column value encodings shared by all readers and writers.
    static QString DateParam(const TDateTime& AValue);  // local time to "YYYY-MM-DDTHH:NN:SS.000Z"
    static TDateTime DateValue(const QString& AText);   // stored text to local time
    QString EncryptValue(const QString& APlain) const;  // every write encrypts, also ""
    QString DecryptValue(const QString& AStored) const; // "" stays "" without decrypting
    QString DecryptValue(QByteArrayView AStored) const; // the same for the stored UTF-8 bytes

    TCipherData* Cipher() const { return FCipher; }
    // Whether no transaction is open on the connection (also when it is not open yet).
    bool InAutocommit();

protected:
    // Called inside SQLite when a transaction of this connection is rolled back (a ROLLBACK statement or an
    // error that ends the transaction), under the statement lock; must not run statements.
    virtual void RolledBack() {}
    // The statement lock (re-entrant) and the word-list lock. Order: the word-list lock may be held
    // while statements run; never wait for the word-list lock while holding the statement lock.
    // Standard (pthread) mutexes, so the thread sanitizer sees every hand-over between threads.
    std::recursive_mutex FCritSectionSQL;
    std::recursive_mutex FCritSectionWordList;

private:
    struct TStatement;
    struct TStatementDeleter {
        void operator()(TStatement* AStatement) const;
    };
    using TStatementPtr = std::unique_ptr<TStatement, TStatementDeleter>;
    sqlite3* Connection();
    // A statement for ASQL with AParams bound: a cached one when the same text ran before.
    TStatementPtr Prepare(const QString& ASQL, const TSQLParams& AParams);
    // Puts a statement that ran to its end back into the cache (reset, values cleared).
    void Reuse(TStatementPtr AStatement);
    void ClearStatementCache();
    [[noreturn]] void RaiseError(const QString& AContext) const;
    int RunScriptPiece(const QString& APiece);

    sqlite3* FConnection = nullptr;
    // Prepared statements of FConnection by SQL text, not in use. A synchronisation runs the same few
    // statements for every object, and compiling them each time cost more than running them.
    std::unordered_map<QString, TStatementPtr> FStatements;
    TCipherData* FCipher;
    QString FDatabaseFilename;
    QString FSQLLiteVersion;
};
