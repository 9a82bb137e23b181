/*
 * Keeps rows in insertion order in FRows, plus two indexes of positions into it: FByKey maps the
 * joined key text to one position, and FByParent maps a parent member's text to many. Upsert
 * either appends and extends both indexes, or replaces a row in place and rebuilds them only when
 * its parent value changed. RemoveIf and Clear rebuild the indexes because removal shifts
 * positions. Every lookup goes through these positions, so they must match FRows after each
 * change.
 */
#include "uDemoTable.h"

#include <algorithm>

// Numbers become integer text, so keys built from 42 and from "42" agree; members of other types
// (missing, null, bool, object) give an empty text.
static QString MemberText(const QJsonValue &AValue)
{
  if (AValue.isDouble())
    return QString::number(AValue.toInteger());
  return AValue.toString();
}

TDemoTable::TDemoTable(QStringList AKeyMembers, QString AParentMember)
    : FKeyMembers(std::move(AKeyMembers)), FParentMember(std::move(AParentMember))
{
}

// Example: members {"meetingid", "id"} on the row {meetingid: 7, id: "a"} give "7/a"; a missing
// member leaves an empty part, as in "7/".
QString TDemoTable::KeyOf(const QJsonObject &ARow, const QStringList &AMembers)
{
  QStringList Parts;
  for (const QString &Member : AMembers)
    Parts << MemberText(ARow.value(Member));
  return Parts.join(QLatin1Char('/'));
}

std::optional<QJsonObject> TDemoTable::Find(const QString &AKey) const
{
  auto It = FByKey.constFind(AKey);
  if (It == FByKey.constEnd())
    return std::nullopt;
  return FRows[*It];
}

QList<QJsonObject> TDemoTable::Children(const QString &AParent) const
{
  // values() returns positions in no useful order; sorting them returns the children in FRows
  // order.
  QList<qsizetype> Positions = FByParent.values(AParent);
  std::sort(Positions.begin(), Positions.end());
  QList<QJsonObject> Result;
  for (qsizetype P : Positions)
    Result << FRows[P];
  return Result;
}

bool TDemoTable::Upsert(const QJsonObject &ARow)
{
  // With no key members every row is appended, so Upsert then always returns true.
  if (!FKeyMembers.isEmpty()) {
    auto It = FByKey.constFind(KeyOf(ARow));
    if (It != FByKey.constEnd()) {
      const qsizetype P = *It;
      // The parent is compared before the row is overwritten, since the old value is gone
      // afterwards; the key is the same, so FByKey needs no change.
      const bool ParentChanged = !FParentMember.isEmpty() &&
                                 MemberText(FRows[P].value(FParentMember)) != MemberText(ARow.value(FParentMember));
      FRows[P] = ARow;
      if (ParentChanged)
        Reindex();
      return false;
    }
  }
  FRows << ARow;
  if (!FKeyMembers.isEmpty())
    FByKey.insert(KeyOf(ARow), FRows.size() - 1);
  if (!FParentMember.isEmpty())
    FByParent.insert(MemberText(ARow.value(FParentMember)), FRows.size() - 1);
  return true;
}

qsizetype TDemoTable::RemoveIf(const std::function<bool(const QJsonObject &)> &APredicate)
{
  // removeIf shifts later rows down, which makes stored positions stale; a full rebuild corrects
  // both indexes.
  const qsizetype Removed = FRows.removeIf(APredicate);
  if (Removed > 0)
    Reindex();
  return Removed;
}

void TDemoTable::Clear()
{
  FRows.clear();
  Reindex();
}

void TDemoTable::Reindex()
{
  FByKey.clear();
  FByParent.clear();
  for (qsizetype P = 0; P < FRows.size(); ++P) {
    if (!FKeyMembers.isEmpty())
      FByKey.insert(KeyOf(FRows[P]), P);
    if (!FParentMember.isEmpty())
      FByParent.insert(MemberText(FRows[P].value(FParentMember)), P);
  }
}
