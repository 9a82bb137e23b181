#pragma once
// In-memory table of wire rows, indexed by key and optionally by a parent member.

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QStringList>
#include <functional>
#include <optional>

class TDemoTable {
public:
  // AKeyMembers: members whose values, joined by "/", form the key; empty = no key lookups.
  // AParentMember: member indexed for child lookups (e.g. "meetingid"); empty = none.
  explicit TDemoTable(QStringList AKeyMembers = {}, QString AParentMember = {});

  const QList<QJsonObject> &Rows() const { return FRows; }
  static QString KeyOf(const QJsonObject &ARow, const QStringList &AMembers);
  QString KeyOf(const QJsonObject &ARow) const { return KeyOf(ARow, FKeyMembers); }

  std::optional<QJsonObject> Find(const QString &AKey) const;
  QList<QJsonObject> Children(const QString &AParent) const;
  // Inserts or replaces the row with the same key; returns true when it was new.
  bool Upsert(const QJsonObject &ARow);
  // Removes every row for which APredicate holds; returns the number removed.
  qsizetype RemoveIf(const std::function<bool(const QJsonObject &)> &APredicate);
  void Clear();

private:
  void Reindex();

  QStringList FKeyMembers;
  QString FParentMember;
  QList<QJsonObject> FRows;
  QHash<QString, qsizetype> FByKey;
  QMultiHash<QString, qsizetype> FByParent;
};
