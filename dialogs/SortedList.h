#pragma once

#include <QString>
#include <QStringList>

namespace tovi {

/// Where a sorted drop-down list puts a new entry: after every entry that is not greater in
/// Russian alphabetical order, ignoring letter case ("ё" with "е", digits before letters), so
/// equal entries keep the order they were added in. The first `pinned` entries stay in front of
/// everything added later.
qsizetype SortedInsertPosition(const QStringList& entries, const QString& entry, qsizetype pinned = 0);

/// The drop-down lists' search: the first entry that begins with prefix, ignoring letter case,
/// starting with the second entry, going to the end and then on with the first; -1 if none.
qsizetype FindPrefixFromSecond(const QStringList& entries, const QString& prefix);

} // namespace tovi
