#pragma once

#include <QString>

// The one gate for file names and content paths that come from a server or a
// stored row: only relative paths without "..", backslash, NUL or a drive or
// absolute prefix pass, and the resolved path must stay inside its base folder.
class SafePath {
public:
    // True when name is a usable relative path; why gets the reason otherwise.
    static bool isSafeRelative(const QString &name, QString *why = nullptr);
    // Absolute path of name inside base, or an empty text (and a log line) when
    // name fails the rules or would leave base.
    static QString resolve(const QString &base, const QString &name);
};
