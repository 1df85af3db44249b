#pragma once

#include "com/core/TaskObject.h"

// The task object run before a synchronised catalog opens: fetches every
// file named by the catalog's shown rows and its index row that is missing
// from the downloads folder. It asks the server nothing.
class CatalogCheckerHelper : public TaskObject {
    Q_OBJECT
public:
    explicit CatalogCheckerHelper(QObject *parent = nullptr);

    void getCatalogUndownloadedFiles(const QString &idScheduler);
};
