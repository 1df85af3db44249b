#pragma once

#include <QString>

// The one gate for file names and content paths that come from a server or a
// stored row: only relative paths without "..", backslash, NUL or a drive or
// absolute prefix pass, no name segment is longer than 255 bytes, and the
// resolved path must stay inside its base folder and within 4095 bytes.
class SafePath {
public:
    // The longest name segment and the longest whole path, in bytes of the
    // file system's encoding, that common file systems take.
    static constexpr qsizetype kMaxSegmentBytes = 255;
    static constexpr qsizetype kMaxPathBytes = 4095;

    // True when name is a usable relative path; why gets the reason otherwise.
    static bool isSafeRelative(const QString &name, QString *why = nullptr);
    // Absolute path of name inside base, or an empty text (and a log line) when
    // name fails the rules or would leave base.
    static QString resolve(const QString &base, const QString &name);
};
