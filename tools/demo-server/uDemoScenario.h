#pragma once
// Fault and change scenarios of the demo server, switchable at start and at run time.

#include <QMap>
#include <QString>
#include <QStringList>

// A scenario is "name" or "name=value". Toggles stay active until removed; changes ("second" and its
// parts) are applied to the data once when added and are not listed as active afterwards.
struct TDemoScenarioInfo {
  QString Name;
  bool TakesValue; // value required ("version=8") or optional ("slow-downloads[=MS]")
  bool ValueOptional;
  bool IsChange;
  QString Help;
};

const QList<TDemoScenarioInfo> &DemoScenarioCatalogue();
// The fault kinds of the oparl-fault scenario.
const QStringList &DemoOParlFaults();
// Splits "name=value"; returns an empty text on success, else a message naming the fault.
QString ParseDemoScenario(const QString &AText, QString &AName, QString &AValue);
// The list names accepted by malformed-json and bad-member.
const QStringList &DemoListNames();
// The --help text of all scenarios.
QString DemoScenarioHelp();
