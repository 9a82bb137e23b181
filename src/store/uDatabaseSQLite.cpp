#include "uDatabaseSQLite.h"
#include "uDatabaseTextSet.h"

#include <array>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>

#include "uEncryptionSupport.h"
#include "uSupport.h"

#include <sqlite3.h>

namespace {
constexpr int BusyTimeoutMs = 10000;

// The stored UTF-8 converted by Qt: asking SQLite for UTF-16 made it convert into a buffer of its own first
// (a twentieth of reading a long list).
QString ColumnText(sqlite3_stmt* AStmt, int AIndex) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(AStmt, AIndex));
    if (!text)
        return QString();
    return QString::fromUtf8(text, sqlite3_column_bytes(AStmt, AIndex));
}
} // namespace

namespace {
constexpr const char* TextSetPointerType = "TSQLTextSet";

// in_textset(:set, value): a first argument that is no bound set matches nothing.
void InTextSet(sqlite3_context* AContext, int, sqlite3_value** AArgs) {
    const auto* set = static_cast<const TSQLTextSet*>(sqlite3_value_pointer(AArgs[0], TextSetPointerType));
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(AArgs[1]));
    const bool found = set && text && set->Contains(std::string_view(text, size_t(sqlite3_value_bytes(AArgs[1]))));
    sqlite3_result_int(AContext, found ? 1 : 0);
}

// count_in_textset(:set, value): how many of the values are in the set (NULL counts as not in it). The
// values are gathered first and tested at the end: tested row by row, the set's table competed for the
// cache with the pages being read, and a test cost about ten times as much.
struct TTextSetCount {
    const TSQLTextSet* Set = nullptr;
    std::string Values; // back to back
    std::vector<quint32> Ends;
};

TTextSetCount** TextSetCountState(sqlite3_context* AContext, bool ACreate) {
    // The aggregate's context holds a pointer to the state, not the state.
    return static_cast<TTextSetCount**>(sqlite3_aggregate_context(
        AContext, ACreate ? sizeof(TTextSetCount*) : 0)); // NOLINT(bugprone-sizeof-expression)
}

void CountInTextSetStep(sqlite3_context* AContext, int, sqlite3_value** AArgs) {
    TTextSetCount** state = TextSetCountState(AContext, true);
    if (!state) {
        sqlite3_result_error_nomem(AContext);
        return;
    }
    try {
        if (!*state) {
            *state = new TTextSetCount;
            (*state)->Set = static_cast<const TSQLTextSet*>(sqlite3_value_pointer(AArgs[0], TextSetPointerType));
        }
        TTextSetCount& count = **state;
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(AArgs[1]));
        if (!count.Set || !text)
            return;
        count.Values.append(text, size_t(sqlite3_value_bytes(AArgs[1])));
        count.Ends.push_back(quint32(count.Values.size()));
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(AContext);
    }
}

// Also called when the statement stops early, so the gathered values are always freed here.
void CountInTextSetFinal(sqlite3_context* AContext) {
    TTextSetCount** state = TextSetCountState(AContext, false);
    std::unique_ptr<TTextSetCount> count(state ? *state : nullptr);
    qint64 found = 0;
    if (count && count->Set) {
        size_t from = 0;
        for (const quint32 end : count->Ends) {
            found += count->Set->Contains(std::string_view(count->Values.data() + from, end - from)) ? 1 : 0;
            from = end;
        }
    }
    sqlite3_result_int64(AContext, found);
}
} // namespace

namespace {
// More distinct statements than this are not kept (texts built at run time must not grow the cache).
constexpr std::size_t StatementCacheSize = 128;
} // namespace

// A prepared statement with its SQL text and column-name map; finalised on destruction.
struct TSQLiteDatabase::TStatement {
    sqlite3_stmt* Stmt = nullptr;
    QString SQL;
    QHash<QString, int> Columns;
    int Reprepares = 0; // SQLite's count of recompilations when Columns was made
    ~TStatement() { sqlite3_finalize(Stmt); }

    // Columns by name; made again when SQLite recompiled the statement after a change of the schema
    // (a cached "select *" may then have other columns).
    void ReadColumns() {
        const int reprepares = sqlite3_stmt_status(Stmt, SQLITE_STMTSTATUS_REPREPARE, 0);
        if (!Columns.isEmpty() && reprepares == Reprepares)
            return;
        Reprepares = reprepares;
        Columns.clear();
        const int count = sqlite3_column_count(Stmt);
        for (int i = 0; i < count; ++i) {
            const QString name = QString::fromUtf8(sqlite3_column_name(Stmt, i)).toLower();
            if (!Columns.contains(name))
                Columns.insert(name, i);
        }
    }
};

void TSQLiteDatabase::TStatementDeleter::operator()(TStatement* AStatement) const { delete AStatement; }

// ---- TSQLiteRow -------------------------------------------------------------------------------

namespace {
// Column positions by name for the running queries of a thread: readers ask by name for every value of
// every row, and a text conversion plus hash lookup each time cost more than reading the value. Entries
// hold the statement and a copy of the name (a name buffer may be reused); every query start makes the
// entries of earlier queries invalid by a new number (a nested query too: the outer one then looks its
// columns up again), so that starting a query clears nothing. A name's address picks a pair of slots by a
// multiplicative hash: readers of wide rows (a meeting's 55 columns) then rarely lose a name to another.
struct TColumnCacheEntry {
    const void* Stmt = nullptr;
    quint64 Query = 0;
    char Name[32] = {};
    int Index = 0;
};
constexpr int ColumnCacheBits = 10;
thread_local std::array<TColumnCacheEntry, size_t(1) << ColumnCacheBits> ColumnCache{};
thread_local quint64 ColumnCacheQuery = 0;
void ClearColumnCache() { ++ColumnCacheQuery; }
} // namespace

int TSQLiteRow::Index(const char* AColumn) const {
    const size_t length = std::strlen(AColumn);
    TColumnCacheEntry* entry = nullptr;
    if (length < sizeof(TColumnCacheEntry::Name)) {
        const quint64 slot =
            (quint64(reinterpret_cast<quintptr>(AColumn)) * 0x9E3779B97F4A7C15ull) >> (64 - ColumnCacheBits);
        TColumnCacheEntry* const pair = &ColumnCache[size_t(slot & ~quint64(1))];
        for (TColumnCacheEntry* candidate : {pair, pair + 1}) {
            if (candidate->Query == ColumnCacheQuery && candidate->Stmt == FStmt &&
                std::strcmp(candidate->Name, AColumn) == 0)
                return candidate->Index;
        }
        // A slot of an earlier query first, else the second one (the first keeps what came first).
        entry = pair->Query != ColumnCacheQuery ? pair : pair + 1;
    }
    const auto it = FColumns.constFind(QString::fromLatin1(AColumn));
    if (it == FColumns.constEnd())
        throw EDatabaseError(QStringLiteral("Spalte %1 nicht im Ergebnis").arg(QLatin1String(AColumn)));
    if (entry) {
        entry->Stmt = FStmt;
        entry->Query = ColumnCacheQuery;
        std::memcpy(entry->Name, AColumn, length + 1);
        entry->Index = it.value();
    }
    return it.value();
}

QString TSQLiteRow::Text(const char* AColumn) const { return ColumnText(FStmt, Index(AColumn)); }
qint64 TSQLiteRow::Int(const char* AColumn) const { return sqlite3_column_int64(FStmt, Index(AColumn)); }
bool TSQLiteRow::Bool(const char* AColumn) const { return Int(AColumn) != 0; }
TDateTime TSQLiteRow::DateTime(const char* AColumn) const {
    // One unreadable stored time must not make the whole list unreadable.
    try {
        return TSQLiteDatabase::DateValue(Text(AColumn));
    } catch (const EConvertError&) {
        return TDateTime();
    }
}
QString TSQLiteRow::Decrypted(const char* AColumn) const { return FDB.DecryptValue(Utf8(Index(AColumn))); }
int TSQLiteRow::ColumnCount() const { return sqlite3_column_count(FStmt); }
bool TSQLiteRow::IsNull(int AIndex) const { return sqlite3_column_type(FStmt, AIndex) == SQLITE_NULL; }
QString TSQLiteRow::Text(int AIndex) const { return ColumnText(FStmt, AIndex); }
qint64 TSQLiteRow::Int(int AIndex) const { return sqlite3_column_int64(FStmt, AIndex); }
QByteArrayView TSQLiteRow::Utf8(int AIndex) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(FStmt, AIndex));
    return text ? QByteArrayView(text, sqlite3_column_bytes(FStmt, AIndex)) : QByteArrayView();
}
QByteArrayView TSQLiteRow::Blob(int AIndex) const {
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(FStmt, AIndex));
    return bytes ? QByteArrayView(bytes, sqlite3_column_bytes(FStmt, AIndex)) : QByteArrayView();
}

// ---- connection -------------------------------------------------------------------------------

TSQLiteDatabase::TSQLiteDatabase(TCipherData* ACipher) : FCipher(ACipher) {}

TSQLiteDatabase::~TSQLiteDatabase() { Close(); }

void TSQLiteDatabase::SetDatabaseFilename(const QString& aFilename) {
    QMutexLocker lock(&FCritSectionSQL);
    Close();
    FDatabaseFilename = aFilename;
}

QString TSQLiteDatabase::GetDatabaseFilename() const { return FDatabaseFilename; }

QString TSQLiteDatabase::GetDatabaseDir() const {
    QString dir = QFileInfo(FDatabaseFilename).absolutePath();
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

bool TSQLiteDatabase::IsOpen() const { return FConnection != nullptr; }

void TSQLiteDatabase::Open() { Connection(); }

void TSQLiteDatabase::Close() {
    QMutexLocker lock(&FCritSectionSQL);
    ClearStatementCache();
    if (FConnection) {
        sqlite3_close_v2(FConnection);
        FConnection = nullptr;
    }
}

sqlite3* TSQLiteDatabase::Connection() {
    QMutexLocker lock(&FCritSectionSQL);
    if (FConnection)
        return FConnection;
    if (FDatabaseFilename.isEmpty())
        throw EDatabaseError(QStringLiteral("Es ist keine Datenbankdatei angegeben."));
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(FDatabaseFilename).constData(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close_v2(db);
        throw EDatabaseError(
            QStringLiteral("Datenbank %1 kann nicht geöffnet werden: %2").arg(FDatabaseFilename, message));
    }
    sqlite3_busy_timeout(db, BusyTimeoutMs);
    sqlite3_rollback_hook(
        db, [](void* ASelf) { static_cast<TSQLiteDatabase*>(ASelf)->RolledBack(); }, this);
    FConnection = db;
    // WAL lets readers of another connection proceed while a synchronisation writes. The connection takes
    // no lock of its own (every call already runs under the statement lock, and SQLite's lock around each
    // column read cost a tenth of reading a search result); pages are read through a memory map instead of a
    // copy per read, and temporary sort and IN-list tables stay in memory. in_textset filters rows by a set of
    // IDs before they are decoded or sorted; count_in_textset counts them.
    const bool registered =
        sqlite3_create_function_v2(db, "in_textset", 2, SQLITE_UTF8 | SQLITE_INNOCUOUS, nullptr, InTextSet, nullptr,
                                   nullptr, nullptr) == SQLITE_OK &&
        sqlite3_create_function_v2(db, "count_in_textset", 2, SQLITE_UTF8 | SQLITE_INNOCUOUS, nullptr, nullptr,
                                   CountInTextSetStep, CountInTextSetFinal, nullptr) == SQLITE_OK;
    for (const char* pragma : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL", "PRAGMA temp_store=MEMORY",
                               "PRAGMA mmap_size=268435456"}) {
        if (!registered || sqlite3_exec(db, pragma, nullptr, nullptr, nullptr) != SQLITE_OK) {
            const QString message = QString::fromUtf8(sqlite3_errmsg(db));
            Close();
            throw EDatabaseError(
                QStringLiteral("Datenbank %1 kann nicht geöffnet werden: %2").arg(FDatabaseFilename, message));
        }
    }
    return FConnection;
}

void TSQLiteDatabase::RaiseError(const QString& AContext) const {
    throw EDatabaseError(QStringLiteral("SQLite-Fehler: %1 [%2]")
                             .arg(QString::fromUtf8(sqlite3_errmsg(FConnection)), AContext.left(300)));
}

// ---- statements -------------------------------------------------------------------------------

void TSQLiteDatabase::ClearStatementCache() {
    QMutexLocker lock(&FCritSectionSQL);
    FStatements.clear(); // finalised before their connection closes
}

void TSQLiteDatabase::Reuse(TStatementPtr AStatement) {
    // A statement that stays unreset would keep its read transaction open.
    sqlite3_reset(AStatement->Stmt);
    sqlite3_clear_bindings(AStatement->Stmt);
    if (FStatements.size() >= StatementCacheSize || FStatements.count(AStatement->SQL) != 0)
        return; // freed here
    const QString sql = AStatement->SQL;
    FStatements.emplace(sql, std::move(AStatement));
}

TSQLiteDatabase::TStatementPtr TSQLiteDatabase::Prepare(const QString& ASQL, const TSQLParams& AParams) {
    sqlite3* db = Connection();
    // Taken out of the cache while in use: a nested query of the same text prepares its own.
    TStatementPtr st;
    if (const auto cached = FStatements.find(ASQL); cached != FStatements.end()) {
        st = std::move(cached->second);
        FStatements.erase(cached);
    } else {
        st.reset(new TStatement);
        st->SQL = ASQL;
        const QByteArray utf8 = ASQL.toUtf8();
        const char* tail = nullptr;
        if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &st->Stmt, &tail) != SQLITE_OK)
            RaiseError(ASQL);
        if (!st->Stmt)
            throw EDatabaseError(QStringLiteral("Leere SQL-Anweisung"));
        // One statement per call: a second statement in the text would run unbound and unnoticed.
        if (tail && *tail) {
            sqlite3_stmt* next = nullptr;
            const int rc = sqlite3_prepare_v2(db, tail, -1, &next, nullptr);
            const bool more = next != nullptr;
            sqlite3_finalize(next);
            if (rc != SQLITE_OK || more)
                throw EDatabaseError(
                    QStringLiteral("Nur eine SQL-Anweisung pro Aufruf erlaubt [%1]").arg(ASQL.left(300)));
        }
    }
    if (sqlite3_bind_parameter_count(st->Stmt) != AParams.size())
        throw Exception(QStringLiteral("Anzahl Params im SQL stimmt nicht mit den übergebenen Parametern überein!"));
    for (int i = 0; i < AParams.size(); ++i) {
        const QVariant& v = AParams.at(i);
        int rc = SQLITE_OK;
        switch (v.typeId()) {
        case QMetaType::QString: {
            const QString s = v.toString();
            rc = sqlite3_bind_text16(st->Stmt, i + 1,
                                     s.isNull() ? static_cast<const void*>(u"") : static_cast<const void*>(s.utf16()),
                                     int(s.size() * 2), SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::Bool:
            rc = sqlite3_bind_int64(st->Stmt, i + 1, v.toLongLong());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = v.toByteArray();
            rc = sqlite3_bind_blob64(st->Stmt, i + 1, bytes.isNull() ? "" : bytes.constData(),
                                     sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT);
            break;
        }
        default:
            if (v.metaType() == QMetaType::fromType<const TSQLTextSet*>()) {
                rc = sqlite3_bind_pointer(st->Stmt, i + 1, const_cast<TSQLTextSet*>(v.value<const TSQLTextSet*>()),
                                          TextSetPointerType, nullptr);
                break;
            }
            throw EAssertionFailed(QStringLiteral("Nicht unterstützter Parametertyp %1 (uDatabase)")
                                       .arg(QString::fromLatin1(v.typeName())));
        }
        if (rc != SQLITE_OK)
            RaiseError(ASQL);
    }
    return st;
}

int TSQLiteDatabase::ExecuteSQL(const QString& ASQL, const TSQLParams& AParams) {
    TAVOLIND_ASSERT(!ASQL.trimmed().toLower().startsWith(QLatin1String("select")),
                    QStringLiteral("ExecuteSQL darf nicht für select * aufgerufen werden!"));
    QMutexLocker lock(&FCritSectionSQL);
    auto st = Prepare(ASQL, AParams);
    const qint64 before = sqlite3_total_changes64(FConnection);
    int rc;
    while ((rc = sqlite3_step(st->Stmt)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE)
        RaiseError(ASQL);
    const int changed = int(sqlite3_total_changes64(FConnection) - before);
    Reuse(std::move(st));
    return changed;
}

void TSQLiteDatabase::Query(const QString& ASQL, const TSQLParams& AParams,
                            const std::function<void(const TSQLiteRow&)>& ARow) {
    QMutexLocker lock(&FCritSectionSQL);
    auto st = Prepare(ASQL, AParams);
    ClearColumnCache();
    const TSQLiteRow row(st->Stmt, st->Columns, *this);
    int rc = sqlite3_step(st->Stmt); // recompiles the statement if the schema changed
    if (rc == SQLITE_ROW)
        st->ReadColumns();
    for (; rc == SQLITE_ROW; rc = sqlite3_step(st->Stmt))
        ARow(row);
    if (rc != SQLITE_DONE)
        RaiseError(ASQL);
    Reuse(std::move(st));
}

int TSQLiteDatabase::RunScriptPiece(const QString& APiece) {
    // A piece may hold several statements and trailing comments; each runs as written.
    const QByteArray utf8 = APiece.toUtf8();
    const char* sql = utf8.constData();
    const qint64 before = sqlite3_total_changes64(FConnection);
    while (sql && *sql) {
        sqlite3_stmt* stmt = nullptr;
        const char* tail = nullptr;
        if (sqlite3_prepare_v2(FConnection, sql, -1, &stmt, &tail) != SQLITE_OK)
            RaiseError(APiece);
        if (stmt) {
            int rc;
            while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            }
            sqlite3_finalize(stmt);
            if (rc != SQLITE_DONE)
                RaiseError(APiece);
        }
        sql = tail;
    }
    return int(sqlite3_total_changes64(FConnection) - before);
}

int TSQLiteDatabase::ExecuteSQLScript(const QString& ASQL, QChar ASQLDelimiter) {
    // A byte order mark at the start of a script file is no SQL.
    const QStringList pieces = (ASQL.startsWith(QChar(0xFEFF)) ? ASQL.mid(1) : ASQL).split(ASQLDelimiter);
    int changed = 0;
    RunInTransaction([&] {
        for (const QString& piece : pieces) {
            if (!piece.trimmed().isEmpty())
                changed += RunScriptPiece(piece);
        }
    });
    return changed;
}

void TSQLiteDatabase::RunInTransaction(const std::function<void()>& AWork) {
    // Locked before opening: another thread must not close or replace the connection in between.
    QMutexLocker lock(&FCritSectionSQL);
    Connection();
    // Inside a caller's transaction the work joins it instead of nesting.
    const bool ownTransaction = sqlite3_get_autocommit(FConnection) != 0;
    if (ownTransaction && sqlite3_exec(FConnection, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
        RaiseError(QStringLiteral("BEGIN"));
    try {
        AWork();
    } catch (...) {
        // Committed also on failure: what ran before the failing statement stays applied.
        if (ownTransaction && sqlite3_exec(FConnection, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
            sqlite3_exec(FConnection, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    if (ownTransaction && sqlite3_exec(FConnection, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        RaiseError(QStringLiteral("COMMIT"));
}

int TSQLiteDatabase::ExecuteSQLScriptFromFile(const QString& AFilename, QChar ASQLDelimiter) {
    QFile file(AFilename);
    if (!file.exists())
        throw EInOutError(QStringLiteral("Datei %1 nicht gefunden").arg(AFilename));
    if (!file.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("Datei %1 kann nicht gelesen werden: %2").arg(AFilename, file.errorString()));
    return ExecuteSQLScript(QString::fromUtf8(file.readAll()), ASQLDelimiter);
}

// ---- library information ----------------------------------------------------------------------

QString TSQLiteDatabase::GetSQLiteVersion() {
    QMutexLocker lock(&FCritSectionSQL);
    if (FSQLLiteVersion.isEmpty())
        Query(QStringLiteral("select sqlite_version()"), {},
              [this](const TSQLiteRow& r) { FSQLLiteVersion = r.Text(0); });
    return FSQLLiteVersion;
}

QString TSQLiteDatabase::GetSQLiteSourceId() {
    QString result;
    Query(QStringLiteral("select sqlite_source_id()"), {}, [&](const TSQLiteRow& r) { result += r.Text(0); });
    return result;
}

QString TSQLiteDatabase::GetSQLiteCompileOptions() {
    QString result;
    Query(QStringLiteral("PRAGMA compile_options"), {},
          [&](const TSQLiteRow& r) { result.prepend(r.Text(0) + QStringLiteral("\r\n")); });
    return result;
}

// ---- value encodings --------------------------------------------------------------------------

QString TSQLiteDatabase::DateParam(const TDateTime& AValue) { return DateTimeToISO8601UTC(AValue); }

TDateTime TSQLiteDatabase::DateValue(const QString& AText) {
    if (AText.isEmpty())
        return TDateTime();
    // Lists read the same few stored times again and again (a meeting's date in each of its items), and each
    // conversion to local time asks the system for its time zone: the last conversions are kept per thread.
    struct TEntry {
        QString Text;
        TDateTime Value;
    };
    thread_local std::array<TEntry, 4096> recent; // a few years of distinct meeting times
    TEntry& entry = recent[qHash(AText) % recent.size()];
    if (entry.Text == AText)
        return entry.Value;
    const TDateTime value = ISO8601ToLocalDateTime(AText);
    entry = TEntry{AText, value};
    return value;
}

bool TSQLiteDatabase::InAutocommit() {
    QMutexLocker lock(&FCritSectionSQL);
    return !FConnection || sqlite3_get_autocommit(FConnection) != 0;
}

QString TSQLiteDatabase::EncryptValue(const QString& APlain) const {
    TAVOLIND_ASSERT(FCipher, QStringLiteral("Keine Verschlüsselung gesetzt"));
    return FCipher->EncryptString(APlain);
}

QString TSQLiteDatabase::DecryptValue(const QString& AStored) const {
    return DecryptValue(QByteArrayView(AStored.toUtf8()));
}

QString TSQLiteDatabase::DecryptValue(QByteArrayView AStored) const {
    if (AStored.isEmpty())
        return QString();
    TAVOLIND_ASSERT(FCipher, QStringLiteral("Keine Verschlüsselung gesetzt"));
    return FCipher->DecryptStringBytes(AStored);
}
