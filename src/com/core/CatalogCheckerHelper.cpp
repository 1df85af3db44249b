/*
 * Compares the files named in a catalog's stored rows with the downloads folder and fetches those
 * that are absent. File name and path are attributes inside each row's ROW text. When nothing is
 * absent it completes at once, and a failed database read ends in an error.
 */
#include "com/core/CatalogCheckerHelper.h"

#include "com/databases/sqlite/DataBaseHelper.h"
#include "com/util/RowText.h"

#include <QXmlStreamAttributes>

using namespace Qt::StringLiterals;

CatalogCheckerHelper::CatalogCheckerHelper(QObject *parent) : TaskObject(false, parent) {}

void CatalogCheckerHelper::getCatalogUndownloadedFiles(const QString &scheduler)
{
    idScheduler = scheduler;
    arrayDescargas.clear();
    forgetCollection();
    const auto rows = runDb([&](DataBaseHelper &db) { db.selectContenidoCatalogo(scheduler); });
    if (!rows) {
        fail(SyncOperationErrorEvent::ERROR_OPERATION_ERROR);
        return;
    }
    for (const SqlRow &record : *rows) {
        QXmlStreamAttributes attributes;
        RowText::readElement(record.value(u"ROW"_s).toString(), &attributes);
        const QString name = attributes.value("FILENAME"_L1).toString();
        // A blank name, or the word NULL in any letter case, means the row has no file.
        if (name.trimmed().isEmpty() || name.compare("NULL"_L1, Qt::CaseInsensitive) == 0 || fileInDownloads(name))
            continue;
        if (const auto entry = downloadEntry(name, attributes.value("PATHCONTENT"_L1).toString(), name))
            arrayDescargas.append(*entry);
    }
    if (arrayDescargas.isEmpty()) {
        complete();
        return;
    }
    // Several rows may name the same file, which should be fetched once.
    arrayDescargas = withoutRepeats(arrayDescargas);
    startDownloads(arrayDescargas, true, [this] { complete(QVariant(*collectionNoBackUp()).toList()); });
}
