#include "com/core/IndexSyncHelper.h"

#include "com/config/Configuracion.h"
#include "com/databases/sqlite/DataBaseHelper.h"
#include "com/service/events/ServicioXMLEvent.h"
#include "com/util/HeapSettings.h"
#include "com/util/RowText.h"

#include <QHash>
#include <QLoggingCategory>
#include <QSet>
#include <QXmlStreamAttributes>

Q_LOGGING_CATEGORY(lcIndexSyncHelper, "com.core.IndexSyncHelper")

using namespace Qt::StringLiterals;

namespace {

// The cover file name of a snapshot path "imgTmp/<name>".
QString afterFirstSlash(const QString &path)
{
    const qsizetype slash = path.indexOf(u'/');
    return slash < 0 ? QString() : path.mid(slash + 1);
}

IndexItem serverCatalog(const RowItem &item)
{
    IndexItem c = IndexItem::fromRowItem(item);
    if (c.firmacatalogo.trimmed().isEmpty())
        c.firmacatalogo = u"-1"_s;
    c.actualizaciones = false;
    return c;
}

} // namespace

IndexSyncHelper::IndexSyncHelper(QObject *parent) : TaskObject(true, parent) {}

IndexSyncHelper::~IndexSyncHelper()
{
    // A large index answer is parsed into tens of megabytes of heap; it goes
    // back to the system once the sign-in's handlers have returned.
    HeapSettings::releaseFreedLater();
}

void IndexSyncHelper::initDataBase()
{
    answerWrite([](DataBaseHelper &db) { db.initDataBase(); });
}

void IndexSyncHelper::selectIndiceCatalogos()
{
    answerRows([](DataBaseHelper &db) { db.selectCatalogosIndice(); });
}

void IndexSyncHelper::actualizarIndiceCatalogos(bool usarFirmaServicio)
{
    forgetCollection();
    const QString firma = usarFirmaServicio ? Configuracion::getFirmaServicio() : QString();
    queryList(firma, u"-1"_s, QString(), [this](const ServicioXMLEvent &answer) { onIndexAnswer(answer); });
}

void IndexSyncHelper::onIndexAnswer(const ServicioXMLEvent &answer)
{
    // The switches are stored at once; the signature only once the index
    // and its covers hold what it stands for, so that a failed or abandoned
    // run (a cancel while the covers come in included) is asked for again
    // in full, and the covers it left out are fetched then.
    Configuracion::setSendStatistics(answer.sendStatistics);
    Configuracion::setNotShare(answer.notShare);
    if (answer.type == ServicioXMLEvent::NO_NEW_DATA_EVENT) {
        Configuracion::setFirmaServicio(answer.firmaServicio);
        complete();
        return;
    }

    IndexItemList server;
    for (const RowItem &item : answer.resultado) {
        if (item.app == "CATALOGOMULTIMEDIA"_L1 && item.tiempo_exposicion == "-1"_L1)
            server.append(serverCatalog(item));
    }

    const auto local = runDb([](DataBaseHelper &db) { db.selectCatalogosIndice(); });
    if (!local) {
        fail(SyncOperationErrorEvent::ERROR_OPERATION_ERROR);
        return;
    }

    // Local rows by scheduler id (the first of each), server ids as a set.
    QHash<QString, const SqlRow *> localById;
    for (const SqlRow &row : *local) {
        const QString key = valueKey(row.value(u"IDSCHEDULER"_s));
        if (!localById.contains(key))
            localById.insert(key, &row);
    }
    QSet<QString> serverIds;
    for (const IndexItem &c : std::as_const(server))
        serverIds.insert(valueKey(c.idscheduler));

    IndexItemList inserts, updates, deletes;
    for (const SqlRow &row : *local) {
        const QVariant id = row.value(u"IDSCHEDULER"_s);
        if (!serverIds.contains(valueKey(id))) {
            IndexItem gone;
            gone.idscheduler = id.toString();
            deletes.append(gone);
        }
    }
    for (IndexItem &c : server) {
        const SqlRow *found = localById.value(valueKey(c.idscheduler));
        if (!found) {
            inserts.append(c);
        } else if (!sameValue(found->value(u"FIRMA"_s), c.firmacatalogo)) {
            c.actualizaciones = found->value(u"SINCRONIZADO"_s).toBool();
            updates.append(c);
        } else {
            const QString cover = afterFirstSlash(c.pathcontentsnapshot);
            if (!cover.isEmpty() && Downloader::acceptsFileName(cover) && !fileInDownloads(cover)) {
                // Rewritten only to fetch the cover again: the catalog's
                // has-updates flag stays as stored.
                c.actualizaciones = found->value(u"ACTUALIZACIONES"_s).toBool();
                updates.append(c);
            }
        }
    }

    if (!runDb([&](DataBaseHelper &db) { db.actualizarIndiceCatalogos(inserts, updates, deletes); })) {
        fail(SyncOperationErrorEvent::ERROR_OPERATION_ERROR);
        return;
    }

    QList<Entry> covers;
    for (const IndexItem &c : std::as_const(inserts)) {
        QXmlStreamAttributes attributes;
        RowText::readElement(c.row, &attributes);
        const QString name = attributes.value("FILENAME"_L1).toString();
        if (!name.isEmpty() && !fileInDownloads(name)) {
            if (const auto entry = downloadEntry(name, attributes.value("PATHCONTENT"_L1).toString(), name))
                covers.append(*entry);
        }
    }
    for (const IndexItem &c : std::as_const(updates)) {
        const QString name = afterFirstSlash(c.pathcontentsnapshot);
        if (!name.isEmpty() && !fileInDownloads(name)) {
            if (const auto entry = downloadEntry(name, c.pathcontentsnapshot, name))
                covers.append(*entry);
        }
    }
    covers = withoutRepeats(covers);
    qCDebug(lcIndexSyncHelper) << "index written:" << inserts.size() << "new," << updates.size() << "rewritten,"
                               << deletes.size() << "removed," << covers.size() << "covers to fetch";
    const QString firma = answer.firmaServicio;
    if (covers.isEmpty()) {
        Configuracion::setFirmaServicio(firma);
        complete();
        return;
    }
    // the answer (tens of megabytes for a large account) goes before the
    // covers' downloads are made
    afterReturn([this, covers, firma] {
        startDownloads(covers, false, [this, firma] {
            Configuracion::setFirmaServicio(firma);
            complete(QVariant(*collectionNoBackUp()).toList());
        });
    });
}

void IndexSyncHelper::logoutStation()
{
    queryLogout([this] {
        Configuracion::resetAccountData();
        complete();
    });
}
