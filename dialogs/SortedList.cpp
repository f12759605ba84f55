#include "dialogs/SortedList.h"

namespace tovi {

qsizetype SortedInsertPosition(const QStringList& entries, const QString& entry)
{
    qsizetype position = 0;
    while (position < entries.size() && QString::compare(entries[position], entry, Qt::CaseInsensitive) <= 0)
        ++position;
    return position;
}

qsizetype FindPrefixFromSecond(const QStringList& entries, const QString& prefix)
{
    const qsizetype count = entries.size();
    for (qsizetype step = 0; step < count; ++step) {
        const qsizetype index = (1 + step) % count;
        if (entries[index].startsWith(prefix, Qt::CaseInsensitive))
            return index;
    }
    return -1;
}

} // namespace tovi
