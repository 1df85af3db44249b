/*
 * Checks one catalog against the local index and, as a separate step, fetches its content. The
 * check queries the header list, picks the wanted item, compares its signature with the stored one
 * and writes an insert or an update before answering. The map it answers has the keys that
 * descargarActualizarCatalogo() reads, so it can be passed back to start the content sync. The
 * remaining methods are single database reads or writes.
 */
#include "com/core/CatalogUpdaterHelper.h"

#include "com/databases/sqlite/DataBaseHelper.h"
#include "com/service/events/ServicioXMLEvent.h"
#include "com/util/RowText.h"

#include <QXmlStreamAttributes>

using namespace Qt::StringLiterals;

CatalogUpdaterHelper::CatalogUpdaterHelper(QObject *parent) : TaskObject(true, parent) {}

void CatalogUpdaterHelper::downloadSingleCatalog(const QString &idSchedulerFilter, const QString &idSchedulerInvoke)
{
    // The filter id is captured by value, so the callback does not depend on the caller's string.
    queryList(QString(), idSchedulerInvoke, CONTENTFILTER_HEADER,
              [this, idSchedulerFilter](const ServicioXMLEvent &answer) { onHeaderAnswer(idSchedulerFilter, answer); });
}

void CatalogUpdaterHelper::onHeaderAnswer(const QString &idSchedulerFilter, const ServicioXMLEvent &answer)
{
    RowItemList candidates;
    // Keeps only the first match, so candidates holds one item at most. With no match both lists
    // below stay empty and the answer is an empty list.
    for (const RowItem &item : answer.resultado) {
        if (item.idscheduler == idSchedulerFilter) {
            candidates.append(item);
            break;
        }
    }
    const auto local = runDb([](DataBaseHelper &db) { db.selectCatalogosIndice(); });
    if (!local) {
        fail(SyncOperationErrorEvent::ERROR_OPERATION_ERROR);
        return;
    }
    RowItemList inserts, updates;
    bool updated = false;
    for (RowItem &c : candidates) {
        const auto found = std::find_if(local->cbegin(), local->cend(), [&](const SqlRow &row) {
            return sameValue(row.value(u"IDSCHEDULER"_s), c.idscheduler);
        });
        // An empty signature is compared as "0", so a stored "0" and an empty answer count as
        // unchanged.
        const QString firma = c.firmacatalogo.isEmpty() ? u"0"_s : c.firmacatalogo;
        if (found == local->cend()) {
            c.actualizaciones = false;
            inserts.append(c);
        } else if (!sameValue(found->value(u"FIRMA"_s), firma)) {
            // Carries over whether the catalog was synchronised before its signature changed; a
            // catalog new to the index gets false above.
            c.actualizaciones = found->value(u"SINCRONIZADO"_s).toBool();
            updates.append(c);
            updated = true;
        }
    }
    // Called even when there is nothing to insert or update, so a failure here turns an unchanged
    // catalog's answer into an error too.
    if (!runDb([&](DataBaseHelper &db) { db.actualizarIndiceCatalogos(inserts, updates, RowItemList()); })) {
        fail(SyncOperationErrorEvent::ERROR_OPERATION_ERROR);
        return;
    }
    // The answered item is the one written, "0" in place of an empty signature.
    if (!inserts.isEmpty())
        candidates.first() = inserts.first();
    else if (updated)
        candidates.first() = updates.first();
    QVariantList result;
    for (const RowItem &c : std::as_const(candidates)) {
        QVariantMap item{{u"idunivoco"_s, c.idunivoco},
                         {u"idscheduler"_s, c.idscheduler},
                         {u"catalogid"_s, c.catalogid},
                         {u"firmacatalogo"_s, c.firmacatalogo},
                         {u"row"_s, c.row}};
        // The key is present only after an update. For stored signature 5 and answered 6 it is
        // added; for a new or unchanged catalog it is left out.
        if (updated)
            item.insert(u"actualizaciones"_s, c.actualizaciones);
        result.append(item);
    }
    complete(result);
}

void CatalogUpdaterHelper::descargarActualizarCatalogo(const QVariantMap &item)
{
    QList<Entry> cover;
    QXmlStreamAttributes attributes;
    RowText::readElement(item.value(u"row"_s).toString(), &attributes);
    const QString name = attributes.value("FILENAME"_L1).toString();
    // The cover is queued only if the row names one and the downloads folder lacks it; otherwise
    // the sync starts with an empty list.
    if (!name.isEmpty() && !fileInDownloads(name)) {
        if (const auto entry = downloadEntry(name, attributes.value("PATHCONTENT"_L1).toString(), name))
            cover.append(*entry);
    }
    // Keys absent from item become empty strings here, so the caller has to supply idscheduler and
    // catalogid.
    runContentSync(item.value(u"idscheduler"_s).toString(), item.value(u"catalogid"_s).toString(), CONTENTFILTER_BODY,
                   cover, false);
}

void CatalogUpdaterHelper::selectSingleCatalogo(const QString &idScheduler)
{
    answerRows([&](DataBaseHelper &db) { db.selectSingleCatalogosIndice(idScheduler); });
}

void CatalogUpdaterHelper::selectContenidoCatalogo(const QString &idScheduler)
{
    answerRows([&](DataBaseHelper &db) { db.selectContenidoCatalogo(idScheduler); });
}

void CatalogUpdaterHelper::eliminarContenidoCatalogo(const QString &idScheduler)
{
    answerWrite([&](DataBaseHelper &db) { db.eliminarContenidoBasura(idScheduler); });
}
