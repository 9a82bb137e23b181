/*
 * Holds the fixed tables the demo server checks scenarios against: every scenario with its value
 * rules and help line, the accepted OParl fault kinds and the list names. Each table is a
 * function-local static built on the first call and handed out by reference. ParseDemoScenario
 * splits one "name" or "name=value" text and checks it against these tables. DemoScenarioHelp
 * formats the same tables into the --help text.
 */
#include "uDemoScenario.h"

const QList<TDemoScenarioInfo> &DemoScenarioCatalogue()
{
  // The row fields are Name, TakesValue, ValueOptional, IsChange and Help, and the row order is
  // the order of the help text. Only slow-downloads has ValueOptional set, which DemoScenarioHelp
  // relies on to print "[=MS]".
  static const QList<TDemoScenarioInfo> Catalogue = {
      {"content-404", false, false, false, "content of the fault objects answers 404 (word lists too)"},
      {"content-498", false, false, false, "content of the fault objects answers 498 (no access)"},
      {"malformed-json", true, false, false, "list LIST answers broken JSON (LIST: see below)"},
      {"bad-member", true, false, false, "first row of list LIST carries a non-numeric integer and an unreadable date"},
      {"slow-downloads", true, true, false, "content sent in 16 KiB pieces with MS ms pauses (default 200)"},
      {"busy", false, false, false,
       "a content request (an OParl file too) answers 503 while another one is being answered"},
      {"wrong-userid", false, false, false, "/info reports another user ID"},
      {"session-timeout", true, false, false, "/info reports N days as session time-out"},
      {"version", true, false, false, "/info reports server version N"},
      {"unauthorized", false, false, false, "every /api request answers 401"},
      {"locked", false, false, false, "every /api request answers 418 (account locked)"},
      {"require-cookie", false, false, false, "/api requests other than /api/info need the session cookie it sets"},
      {"update-unsigned", false, false, false, "the installer has no signature file"},
      {"update-bad-signature", false, false, false, "the installer's signature belongs to other bytes"},
      {"update-invalid", false, false, false, "update.txt lacks the file line"},
      {"meeting-changed", false, false, true, "change: a meeting gets a new name, snapshot time and agenda item"},
      {"meeting-removed", false, false, true, "change: a meeting disappears with its agenda items and documents"},
      {"meeting-added", false, false, true, "change: a special meeting without agenda items appears"},
      {"document-replaced", false, false, true, "change: a meeting's invitation gets new content"},
      {"paper-changed", false, false, true,
       "change: an agenda item's paper gets new content; its meeting stays as it was"},
      {"oparl-fault", true, false, false,
       "OParl faults KIND[+KIND...]: html, notype, wrongtype, loop, empty, size, "
       "missing, checksum, sha1, foreign, hostile"},
      {"webdoc-added", false, false, true, "change: a new web document appears"},
      {"note-changed", false, false, true, "change: the first note gets a new text and change time"},
      {"committee-date", false, false, true, "change: the user's membership date of every committee becomes now"},
      {"second", false, false, true, "change: meeting-changed, meeting-removed, webdoc-added and note-changed"},
  };
  return Catalogue;
}

const QStringList &DemoOParlFaults()
{
  // ParseDemoScenario checks oparl-fault kinds against this list, not against the help text, so
  // the kind list written in the oparl-fault help entry has to be kept in step by hand.
  static const QStringList Faults = {"html",    "notype",   "wrongtype", "loop",    "empty",  "size",
                                     "missing", "checksum", "sha1",      "foreign", "hostile"};
  return Faults;
}

const QStringList &DemoListNames()
{
  // The "{id}" entries are labels, not paths. The server passes these same labels to its list
  // answers, and malformed-json and bad-member compare their value with them exactly.
  static const QStringList Names = {"info",
                                    "config",
                                    "clients",
                                    "info/navitems",
                                    "committees",
                                    "functions",
                                    "parties",
                                    "persons",
                                    "persons/functions",
                                    "persons/parties",
                                    "persons/committees",
                                    "meetings",
                                    "meetings/{id}",
                                    "meetings/{id}/agendaitems",
                                    "meetings/{id}/documents",
                                    "agendaitems/{id}/documents",
                                    "documents",
                                    "folders",
                                    "unread",
                                    "comments",
                                    "users/f",
                                    "users/d",
                                    "users/fd",
                                    "users/dl",
                                    "users/pv",
                                    "logo"};
  return Names;
}

QString ParseDemoScenario(const QString &AText, QString &AName, QString &AValue)
{
  // Only the first '=' splits, so "version=8=9" gives the value "8=9". Without any '=', AValue
  // becomes a null string.
  const qsizetype Eq = AText.indexOf(QLatin1Char('='));
  AName = Eq < 0 ? AText.trimmed() : AText.left(Eq).trimmed();
  AValue = Eq < 0 ? QString() : AText.mid(Eq + 1).trimmed();
  for (const TDemoScenarioInfo &Info : DemoScenarioCatalogue()) {
    if (Info.Name != AName)
      continue;
    // This tests for the presence of '=', not for an empty value, so "wrong-userid=" is refused
    // even though its value is empty.
    if (!Info.TakesValue && Eq >= 0)
      return QStringLiteral("scenario %1 takes no value").arg(AName);
    // "version=" fails here. A bare "slow-downloads" passes because its value is optional.
    if (Info.TakesValue && !Info.ValueOptional && AValue.isEmpty())
      return QStringLiteral("scenario %1 needs a value").arg(AName);
    // The value must match a list name exactly: "bad-member=persons" passes, while
    // "bad-member=person" answers "unknown list person".
    if ((AName == "malformed-json" || AName == "bad-member") && !DemoListNames().contains(AValue))
      return QStringLiteral("unknown list %1").arg(AValue);
    // Every '+'-separated piece must be a known kind. "html++loop" yields an empty middle piece
    // and is refused as an unknown OParl fault.
    if (AName == "oparl-fault")
      for (const QString &Kind : AValue.split(QLatin1Char('+')))
        if (!DemoOParlFaults().contains(Kind))
          return QStringLiteral("unknown OParl fault %1").arg(Kind);
    bool Ok = true;
    // toInt is called only for its Ok flag and the value stays text. A bare slow-downloads skips
    // the check, while "version=8x" and "session-timeout=" fail.
    if (AName == "version" || AName == "session-timeout" || (AName == "slow-downloads" && !AValue.isEmpty()))
      AValue.toInt(&Ok);
    if (!Ok)
      return QStringLiteral("scenario %1 needs a number").arg(AName);
    return {};
  }
  // This is reached when no catalogue row has the name. AName and AValue still hold the split
  // parts.
  return QStringLiteral("unknown scenario %1").arg(AName);
}

QString DemoScenarioHelp()
{
  QString Help = QStringLiteral("Scenarios (--scenario, POST /admin/scenario):\n");
  for (const TDemoScenarioInfo &Info : DemoScenarioCatalogue()) {
    QString Name = Info.Name;
    // The suffix is chosen by substrings of the name: malformed-json and bad-member get "=LIST",
    // oparl-fault gets "=KIND", and version and session-timeout get "=N".
    if (Info.TakesValue)
      Name += Info.ValueOptional ? "[=MS]"
                                 : (Info.Name.contains("json") || Info.Name.contains("member") ? "=LIST"
                                    : Info.Name.contains("fault")                              ? "=KIND"
                                                                                               : "=N");
    // A field width of -24 left-aligns the name and pads it on the right to 24 characters. Longer
    // names are not cut, they only push the help text further right.
    Help += QStringLiteral("  %1 %2\n").arg(Name, -24).arg(Info.Help);
  }
  // The list names are appended once after all scenarios, because the LIST help lines point here
  // with "see below".
  Help += QStringLiteral("Lists: ") + DemoListNames().join(QStringLiteral(", ")) + "\n";
  return Help;
}
