#pragma once

#include "com/core/TaskObject.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

// Everything a task object answered, in arrival order.
class TaskAnswers : public QObject {
public:
    explicit TaskAnswers(TaskObject *task);

    int answers() const { return int(completes.size() + errors.size()); }
    // The single answer's result; fails the test when it is not one complete.
    std::optional<QVariantList> onlyResult() const;

    QList<std::optional<QVariantList>> completes;
    QStringList errors;
    QList<DownloadInformationUpdateEvent> progress;
    QStringList arrivals;
};

// Read-only look into the database file of the documents folder.
class ContentDb {
public:
    // One column of every row of a query; binds nothing.
    static QVariantList column(const QString &sql);
    static QVariant value(const QString &sql) { return column(sql).value(0); }
    static QString integrityCheck();
    // FILENAME of the catalog's content rows that are shown, or unshown.
    static QStringList fileNames(const QString &idScheduler, bool showing);
    static int count(const QString &idScheduler, bool showing);
    // An index column of the catalog's index row.
    static QVariant index(const QString &idScheduler, const QString &column);
};

// Lowers the task's retry pauses (50 ms, file moves 20 ms) and its request
// timeout (3 s), so that a test never waits for the real intervals.
void lowerIntervals(TaskObject *task);

// The files of a folder, relative names, without the downloader's temporary folder.
QSet<QString> filesUnder(const QString &folder);
