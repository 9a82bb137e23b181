/*
 * Builds the command-line program's usage texts from one static table of commands, where each
 * entry holds a command word, its synopsis lines and its detailed description. The short usage and
 * the full help both append every entry's synopsis lines to a shared invocation line, so commands
 * appear in table order. The per-command help looks up one entry by its word and adds its
 * description, and the version text appends the application version. The functions keep no state
 * besides the table, which is built once on first use.
 */
#include "uCliUsage.h"

#include "uSupport.h"

#include <QList>
#include <QStringList>

namespace {

// FindCommand matches Word exactly and case-sensitively, so it must be spelled as the user types
// it.
struct TCliCommand {
    QString Word;
    // A form may continue on a following line that starts with spaces instead of the word (as the
    // list entry does), so it lines up under the first line once Indented adds its own prefix.
    QStringList Forms;   // synopsis lines, each starting with the command word
    QString Description; // lines of the detailed help, without indentation
};

// The function-local static is built on the first call and lives until the program ends; C++ makes
// its initialisation thread-safe, which fits use from any thread. The order of entries here is the
// order of every synopsis.
const QList<TCliCommand>& Commands() {
    static const QList<TCliCommand> commands = {
        {QStringLiteral("init"),
         {QStringLiteral("init [--allow-weak-password]")},
         QStringLiteral("First-time set-up: takes the app password, creates the encryption header and the meta\n"
                        "database. A password that fails the strength rule is refused unless\n"
                        "--allow-weak-password is given.")},
        {QStringLiteral("status"),
         {QStringLiteral("status [--json]")},
         QStringLiteral("State, instances, last synchronisation and index state; the active instance stays as\n"
                        "it is.")},
        {QStringLiteral("instance"),
         {QStringLiteral("instance list [--json]"), QStringLiteral("instance add --name N --url URL --user U"),
          QStringLiteral("instance add --name N --oparl URL [--body BODY]"),
          QStringLiteral("instance set ID [--name N] [--url URL] [--user U] [--oparl URL [--body BODY]] "
                         "[--sync-enabled 0|1]"),
          QStringLiteral("instance delete ID")},
         QStringLiteral("list: id, name, address and whether it takes part in synchronisation (never credentials).\n"
                        "add: the server password comes from TAVOLIND_SERVER_PASSWORD; prints the new id and\n"
                        "makes the new instance the active one. --oparl: an OParl server (System or Body URL;\n"
                        "BODY is the body's id URL, shortName or name, needed when there are several); no user\n"
                        "name or password. set: a non-empty TAVOLIND_SERVER_PASSWORD\n"
                        "replaces the server password. delete: the last instance cannot be deleted.")},
        {QStringLiteral("sync"),
         {QStringLiteral("sync [--instance ID] [--verbose]")},
         QStringLiteral("Synchronises every instance that has an address and takes part in synchronisation (or\n"
                        "the one given), then waits for the word index. Progress on stderr, every line with\n"
                        "--verbose. Exit 1 when a run failed or nothing can be synchronised.")},
        {QStringLiteral("index"),
         {QStringLiteral("index")},
         QStringLiteral("Builds the word index of every instance and reads the text of every stored PDF not\n"
                        "read yet (progress on stderr); waits for both; exit 1 when a run failed.")},
        {QStringLiteral("search"),
         {QStringLiteral("search TEXT [--and] [--json]")},
         QStringLiteral("Full-text search in the active instance: type, id and name of every match, and\n"
                        "where a document's text holds it, a second line with the page and a snippet, the\n"
                        "hit between \u00ab and \u00bb (--json: \"snippet\" and \"page\"). --and requires\n"
                        "every word.")},
        {QStringLiteral("list"),
         {QStringLiteral("list meetings|agendaitems MEETINGID|webdocuments|webfolders|notes|unread|userdocuments|"),
          QStringLiteral("     userfolders|committees|parties|functions|persons [--json]")},
         QStringLiteral("Lists the active instance's objects: meetings as a table (date, time, committee,\n"
                        "meeting, state, id), the others as id and name; --json prints the database columns.")},
        {QStringLiteral("calendar"),
         {QStringLiteral("calendar [--from DATE] [--until DATE] OUTFILE")},
         QStringLiteral("Writes the active instance's meetings as an iCalendar file (times in UTC). DATE is\n"
                        "YYYY-MM-DD or DD.MM.YYYY; the default range is that of the meeting list.")},
        {QStringLiteral("export"),
         {QStringLiteral("export TYPE ID OUTFILE")},
         QStringLiteral("Decrypts an object's file (its newest annotated version, else the original) into\n"
                        "OUTFILE. TYPE is an object type's name (otAgendaItemDocument) or number.")},
        {QStringLiteral("note"),
         {QStringLiteral("note set TYPE OBJECTID TEXT [--name N]"), QStringLiteral("note delete NOTEID")},
         QStringLiteral("Writes the note of an object (prints its id) or deletes a note.")},
        {QStringLiteral("userdoc"),
         {QStringLiteral("userdoc add FILE [--link TYPE OBJECTID] [--folder FOLDERID]")},
         QStringLiteral("Stores FILE encrypted as a personal document, optionally linked to an object and filed\n"
                        "into a personal category; prints its id.")},
        {QStringLiteral("password"),
         {QStringLiteral("password change [--allow-weak-password]")},
         QStringLiteral("Changes the app password: the old one as usual, the new one from TAVOLIND_NEW_PASSWORD.")},
        {QStringLiteral("reset"),
         {QStringLiteral("reset [--allow-weak-password]")},
         QStringLiteral("Forgotten app password: deletes all data and sets the password from\n"
                        "TAVOLIND_NEW_PASSWORD.")},
        {QStringLiteral("help"),
         {QStringLiteral("help [COMMAND]")},
         QStringLiteral("Prints this usage, or one command's.")},
    };
    return commands;
}

// Walks the table in order, so if two entries shared a word the first would win. Returns nullptr
// for an unknown or empty word; a returned pointer points into the static table and stays valid
// for the program's lifetime.
const TCliCommand* FindCommand(const QString& AWord) {
    for (const TCliCommand& c : Commands())
        if (c.Word == AWord)
            return &c;
    return nullptr;
}

// Ends in a newline so that Synopsis can follow directly in CliUsageText and CliHelpText.
const QString Invocation =
    QStringLiteral("usage: tavolind-cli [--data-dir DIR] [--instance ID] [--password-stdin] COMMAND ...\n"
                   "       tavolind-cli --help | help [COMMAND] | --version\n");

// Prefixes each line with AIndent and ends each with a newline; for example "a\nb" with "  " gives
// "  a\n  b\n". Empty parts are kept, so an empty ALines yields one line holding only the indent,
// and a trailing newline in ALines adds one more such line.
QString Indented(const QString& ALines, const QString& AIndent) {
    QString out;
    for (const QString& line : ALines.split(u'\n'))
        out += AIndent + line + u'\n';
    return out;
}

// Joins each command's forms with newlines and indents every resulting line by two spaces, so
// continuation lines get these two spaces on top of their own.
QString Synopsis() {
    QString out;
    for (const TCliCommand& c : Commands())
        out += Indented(c.Forms.join(u'\n'), QStringLiteral("  "));
    return out;
}

} // namespace

// The compact text after a usage error: the invocation, every synopsis line, and a pointer to the
// two detailed help forms.
QString CliUsageText() {
    return Invocation + Synopsis() + QStringLiteral("Details: tavolind-cli --help, tavolind-cli help COMMAND.\n");
}

// The synopsis is placed between fixed prose blocks; each block starts with "\n" to leave a blank
// line before its heading.
QString CliHelpText() {
    return Invocation +
           QStringLiteral("\n"
                          "Every command logs in with the app password, does one thing and logs out. Results go to\n"
                          "standard output, status lines (I:, W:, E:) to standard error.\n"
                          "\n"
                          "Commands (tavolind-cli help COMMAND for details):\n") +
           Synopsis() +
           QStringLiteral(
               "\n"
               "Options:\n"
               "  --data-dir DIR    base folder (databases in DIR/data/); default $XDG_DATA_HOME/Ozk/Tavolind\n"
               "  --instance ID     the instance a command works on (default: the active one)\n"
               "  --password-stdin  read the app password from one line on standard input\n"
               "  --help, --version print this usage or the version and exit\n"
               "\n"
               "Environment:\n"
               "  TAVOLIND_PASSWORD         the app password (else --password-stdin, else a prompt without echo)\n"
               "  TAVOLIND_SERVER_PASSWORD  the server password of instance add and instance set\n"
               "  TAVOLIND_NEW_PASSWORD     the new app password of password change and reset\n"
               "\n"
               "Exit codes: 0 success, 1 error (message on stderr, nothing on stdout), 2 usage error.\n"
               "Manual: man tavolind-cli\n");
}

// An unknown word returns an empty string, which callers can tell apart from real help text since
// every found command gives non-empty output.
QString CliCommandHelpText(const QString& ACommand) {
    const TCliCommand* c = FindCommand(ACommand);
    if (!c)
        return QString();
    // This invocation line leaves out "COMMAND ..." because the indented forms below it begin with
    // the command itself.
    QString out = QStringLiteral("usage: tavolind-cli [--data-dir DIR] [--instance ID] [--password-stdin]\n");
    out += Indented(c->Forms.join(u'\n'), QStringLiteral("  "));
    // The extra newline leaves a blank line between forms and description; the empty indent means
    // Indented only adds a newline after each description line.
    return out + u'\n' + Indented(c->Description, QString());
}

// Uses the same version source as the desktop program's --version, ending in a newline like the
// other texts.
QString CliVersionText() { return QStringLiteral("tavolind-cli ") + GetAppVersion() + u'\n'; }
