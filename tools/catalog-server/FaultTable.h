#pragma once

#include <QList>
#include <QString>

// Faults a test asks for: each applies to requests whose path contains
// `match` or whose query name equals it, `count` times (-1: always).
struct Fault {
    QString match;
    // delay, status, drop, wrong-length, no-length, bad-zlib, not-xml, no-result, no-range, refuse,
    // stray-reply, chunked, redirect, no-content-range, ignore-if-range, ignore-filter,
    // complete-rows, hold, slow, stall
    QString kind;
    qint64 value = 0;
    int count = -1;
};

class FaultTable {
public:
    static bool isKnownKind(const QString &kind);
    void add(const Fault &fault)
    {
        if (fault.count != 0)
            m_faults.append(fault);
    }
    void clear() { m_faults.clear(); }
    // Takes the faults that apply to one request, using up one of each count.
    QList<Fault> take(const QString &path, const QStringList &queries);

private:
    QList<Fault> m_faults;
};
