/*
 * Finds where a new entry belongs in a list and which entry matches typed letters.
 */
#include "dialogs/SortedList.h"

#include <algorithm>

#include <QCollator>
#include <QLocale>

namespace tovi {

namespace {

// Named explicitly: the lists read the same whatever locale the session runs in (CI has none).
QCollator RussianCollator()
{
    QCollator collator{QLocale(QLocale::Russian, QLocale::Russia)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

} // namespace

qsizetype SortedInsertPosition(const QStringList& entries, const QString& entry, qsizetype pinned)
{
    const QCollator collator = RussianCollator();
    // A count past the end appends the entry; a negative one counts as 0.
    qsizetype position = std::clamp<qsizetype>(pinned, 0, entries.size());
    // Stops at the first greater entry, so the unpinned part must already be sorted.
    while (position < entries.size() && collator.compare(entries[position], entry) <= 0)
        ++position;
    return position;
}

qsizetype FindPrefixFromSecond(const QStringList& entries, const QString& prefix)
{
    const qsizetype count = entries.size();
    for (qsizetype step = 0; step < count; ++step) {
        // Three entries are tried as 1, 2, 0; a single one as 0.
        const qsizetype index = (1 + step) % count;
        if (entries[index].startsWith(prefix, Qt::CaseInsensitive))
            return index;
    }
    return -1;
}

} // namespace tovi
