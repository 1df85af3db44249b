/*
 * Checks fault kinds against a fixed list and picks the faults that apply to a request, counting
 * down the limited ones and removing them when used up.
 */
#include "FaultTable.h"

#include <QStringList>

bool FaultTable::isKnownKind(const QString &kind)
{
    static const QStringList kinds = {"delay",
                                      "status",
                                      "drop",
                                      "wrong-length",
                                      "no-length",
                                      "bad-zlib",
                                      "not-xml",
                                      "no-result",
                                      "no-range",
                                      "refuse",
                                      "stray-reply",
                                      "chunked",
                                      "redirect",
                                      "no-content-range",
                                      "ignore-if-range",
                                      "ignore-filter",
                                      "complete-rows",
                                      "hold",
                                      "slow",
                                      "stall"};
    return kinds.contains(kind);
}

QList<Fault> FaultTable::take(const QString &path, const QStringList &queries)
{
    QList<Fault> hits;
    for (auto it = m_faults.begin(); it != m_faults.end();) {
        // An empty match is ruled out first, because every path contains the empty string.
        const bool applies = !it->match.isEmpty() && (path.contains(it->match) || queries.contains(it->match));
        if (!applies) {
            ++it;
            continue;
        }
        hits.append(*it);
        // With a count of 2, the first hit leaves 1 and the second erases the entry, while -1
        // skips the countdown and stays. The copy in hits was made before, so it carries the old
        // count.
        if (it->count > 0 && --it->count == 0)
            it = m_faults.erase(it);
        else
            ++it;
    }
    return hits;
}
