#pragma once

#include <QString>
#include <QStringList>

namespace tovi {

/// Where a sorted drop-down list puts a new entry: after every entry that is not greater in the
/// case-insensitive order, so equal entries keep the order they were added in.
qsizetype SortedInsertPosition(const QStringList& entries, const QString& entry);

/// The drop-down lists' search: the first entry that begins with prefix, ignoring letter case,
/// starting with the second entry, going to the end and then on with the first; -1 if none.
qsizetype FindPrefixFromSecond(const QStringList& entries, const QString& prefix);

} // namespace tovi
