/*
 * Holds the data of one catalog and builds its pages from stored rows. An index row first fills in
 * the texts, flags and cover; loading the structure then reads the rows from the database of the
 * selected server and turns them into Page children with resources, thumbnails and PDF paths. The
 * texts share one packed UTF-8 buffer, and the page containers are created on first use. A change
 * is announced by its own signal and then by observableFieldChanged(), which also tells the lists
 * holding the catalog. A process-wide record of running builds keeps nested catalogs from
 * recursing without end.
 */
#include "com/Catalog.h"

#include "com/CatalogList.h"
#include "com/Page.h"
#include "com/Public.h"
#include "com/Resource.h"
#include "com/RowDocument.h"
#include "com/config/Configuracion.h"
#include "com/databases/sqlite/DataBaseHelper.h"
#include "com/util/RowText.h"
#include "com/util/SafePath.h"
#include "com/util/SettingsElement.h"
#include "util/StringUtils.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <utility>

Q_LOGGING_CATEGORY(lcCatalog, "com.Catalog")

using namespace Qt::StringLiterals;

namespace {

const QString kCoverFolder = u"imgTmp/"_s;
// The downloaded cover of a catalog ("imgTmp/<name>" in fileName); empty when
// the name may not be used.
QString downloadedCoverPath(const QString &fileName)
{
    // The prefix is a marker inside fileName and not part of the path on disk: "imgTmp/a.jpg" is
    // looked up as a.jpg under uploads. The bare prefix, which readHeader() stores when there is
    // no cover, gives an empty path.
    const QString cover = fileName.startsWith(kCoverFolder) ? fileName.mid(kCoverFolder.size()) : QString();
    return cover.isEmpty() ? QString() : SafePath::resolve(RowText::productFolder() + u"/uploads"_s, cover);
}

QString uploadsFileUrl(const QString &fileName)
{
    // Without this test a blank name would give the address of the uploads folder itself.
    return fileName.trimmed().isEmpty() ? QString() : RowText::productFileUrl(u"uploads/"_s + fileName);
}

// Native path of a downloaded file under the content base folder of the settings.
QString nativeUploadsPath(const QString &fileName)
{
    const QString base = Configuracion::getPathAbsoluto();
    if (fileName.trimmed().isEmpty() || base.isEmpty())
        return {};
    return SafePath::resolve(base, u"uploads/"_s + fileName);
}

// Runs one select of db; the rows, or nothing when it failed.
std::optional<SqlRows> runSelect(DataBaseHelper &db, const std::function<void()> &select)
{
    // DataBaseHelper answers through signals, so the result is there on return only because they
    // arrive while select() runs. The handlers write to locals of this function and must be
    // disconnected before it ends. If several results arrive the last one counts, and an error
    // discards them all.
    std::optional<SqlRows> rows;
    bool failed = false;
    const auto onRows = QObject::connect(&db, &DataBaseHelper::queryResult, &db,
                                         [&](const SQLQueryEvent &e) { rows = e.queryResults; });
    const auto onError =
        QObject::connect(&db, &DataBaseHelper::error, &db, [&](const SQLErrorEvent &) { failed = true; });
    select();
    QObject::disconnect(onRows);
    QObject::disconnect(onError);
    if (failed)
        rows.reset();
    return rows;
}

// The catalogs (by idCatalogo) and scheduler ids whose build is running, so
// that a sub-catalog naming one of them is not built again inside it.
struct BuildsRunning {
    QSet<QString> catalogs;
    QSet<QString> schedulers;
};

BuildsRunning &buildsRunning()
{
    // The sets are shared by all catalogs and have no lock, so builds must stay on one thread.
    static BuildsRunning running;
    return running;
}

// Keeps both ids registered for as long as it lives, whichever way the build ends. The sets do not
// count entries, so a guard may only be made after checking that the ids are absent; otherwise the
// inner guard would remove the entry of the outer one.
class BuildGuard {
public:
    BuildGuard(const QString &catalog, const QString &scheduler) : m_catalog(catalog), m_scheduler(scheduler)
    {
        buildsRunning().catalogs.insert(m_catalog);
        buildsRunning().schedulers.insert(m_scheduler);
    }
    ~BuildGuard()
    {
        buildsRunning().catalogs.remove(m_catalog);
        buildsRunning().schedulers.remove(m_scheduler);
    }

private:
    QString m_catalog, m_scheduler;
};

} // namespace

Catalog::Catalog(QObject *parent) : QObject(parent) {}

QString Catalog::text(Text field) const
{
    // m_textEnds holds where each field ends, and a field starts where the previous one ends. The
    // texts "ab", "" and "cde" have the ends 2, 2 and 5, so the third one covers bytes 2 to 5. An
    // empty field comes back as a null QString.
    const quint32 start = field == 0 ? 0 : m_textEnds[field - 1];
    if (m_textEnds[field] == start)
        return {};
    return QString::fromUtf8(m_texts.constData() + start, qsizetype(m_textEnds[field] - start));
}

// Replaces any number of texts with a single rebuild of the buffer. Signals go out only after all
// new values are stored, so a slot that reads another field of the same call already sees its new
// value.
void Catalog::setTexts(std::initializer_list<TextChange> changes)
{
    std::array<std::optional<QByteArray>, TextCount> next;
    bool any = false;
    for (const TextChange &c : changes) {
        if (text(c.field) != c.value) {
            next[c.field] = c.value.toUtf8();
            any = true;
        }
    }
    if (!any)
        return;
    // The exact size is summed first, so the buffer is allocated once. With ends 2, 2, 5 and the
    // second field changed to "xy", the size is 2 + 2 + 3 = 7 and the new ends are 2, 4, 7.
    qsizetype size = 0;
    for (int f = 0; f < TextCount; ++f)
        size += next[f] ? next[f]->size() : qsizetype(m_textEnds[f] - (f == 0 ? 0 : m_textEnds[f - 1]));
    QByteArray packed(size, Qt::Uninitialized);
    std::array<quint32, TextCount> ends{};
    char *out = packed.data();
    for (int f = 0; f < TextCount; ++f) {
        const quint32 start = f == 0 ? 0 : m_textEnds[f - 1];
        const qsizetype n = next[f] ? next[f]->size() : qsizetype(m_textEnds[f] - start);
        if (n > 0)
            memcpy(out, next[f] ? next[f]->constData() : m_texts.constData() + start, size_t(n));
        out += n;
        ends[f] = quint32(out - packed.constData());
    }
    m_texts = std::move(packed);
    m_textEnds = ends;

    // The table is indexed by Text, so its order must follow that enum. A field added without its
    // signal here would leave a null member pointer at the end.
    static constexpr void (Catalog::*kSignals[TextCount])() = {
        &Catalog::nombreChanged,        &Catalog::orientationChanged,     &Catalog::tipoCatalogoChanged,
        &Catalog::idUnivocoChanged,     &Catalog::idCatalogoChanged,      &Catalog::descripcionChanged,
        &Catalog::idSchedulerChanged,   &Catalog::pathPdfDocumentChanged, &Catalog::nativePathPdfDocumentChanged,
        &Catalog::firmaCatalogoChanged, &Catalog::fileNameChanged,        &Catalog::catalogFormatChanged};
    // The new bytes are already copied; from here on next only tells which fields changed.
    for (const TextChange &c : changes) {
        if (!next[c.field])
            continue;
        next[c.field].reset(); // once for a field named twice
        (this->*kSignals[c.field])();
        observableFieldChanged();
    }
}

// Creates the page containers on first call. Code that only reads goes through pagesArr() and
// pagesMap(), which do not allocate them.
Catalog::Content &Catalog::content()
{
    if (!m_content)
        m_content = std::make_unique<Content>();
    return *m_content;
}

const QList<Page *> &Catalog::pagesArr() const
{
    // A reference taken before the containers exist points to this shared empty list and does not
    // show pages added later.
    static const QList<Page *> none;
    return m_content ? m_content->pagesArr : none;
}

const QHash<QString, Page *> &Catalog::pagesMap() const
{
    static const QHash<QString, Page *> none;
    return m_content ? m_content->pagesMap : none;
}

Catalog::~Catalog()
{
    // the lists let go of it while its fields can still be read
    const auto lists = m_lists;
    // The loop runs over a copy, so a list that removes itself from m_lists during the call does
    // not disturb it.
    for (CatalogList *list : lists)
        list->entryDestroyed(this);
}

void Catalog::observableFieldChanged()
{
    emit observableChanged();
    // Copied after the signal, so a list that was joined in a slot is told as well.
    const auto lists = m_lists;
    for (CatalogList *list : lists)
        list->entryChanged(this);
}

QString Catalog::pathContent() const
{
    // If the name no longer resolves, the result is m_pathContent, which readHeader() leaves empty
    // for a downloaded cover.
    if (m_coverDownloaded) {
        const QString path = downloadedCoverPath(fileName());
        if (!path.isEmpty())
            return RowText::fileUrl(path);
    }
    return m_pathContent;
}

void Catalog::setPathContent(const QString &value)
{
    // The comparison uses the getter because m_pathContent is empty while a downloaded cover is
    // shown. The flag must then be cleared, or the getter would go on returning that cover.
    if (pathContent() == value)
        return;
    m_coverDownloaded = false;
    m_pathContent = value;
    emit pathContentChanged();
    observableFieldChanged();
}

void Catalog::setPageCurrent(Page *page)
{
    if (pageCurrent() == page)
        return;
    content().pageCurrent = page;
    emit pageCurrentChanged();
    observableFieldChanged();
}

void Catalog::clearPages()
{
    // The children are collected instead of pagesArr() because buildFrom() drops earlier pages
    // from the list without deleting them.
    const QList<Page *> pages = findChildren<Page *>(QString(), Qt::FindDirectChildrenOnly);
    const bool hadPages = !pagesArr().isEmpty();
    const bool hadMap = !pagesMap().isEmpty();
    if (m_content) {
        m_content->pagesArr.clear();
        m_content->pagesMap = {};
    }
    // The containers are already empty here, so slots that run now can no longer reach the old
    // pages through them. deleteLater() keeps the objects alive until control returns to the event
    // loop, for code that still holds a pointer.
    setPageCurrent(nullptr);
    for (Page *page : pages)
        page->deleteLater();
    if (hadPages)
        emit pagesArrChanged();
    if (hadMap)
        emit pagesMapChanged();
    if (hadPages || hadMap)
        observableFieldChanged();
}

void Catalog::loadCatalogInfo(const QVariantMap &indexRow)
{
    // the texts are copied into the packed text, never shared with the row:
    // a catalog keeping its row's strings would keep the pages of the whole
    // row set in use after the rows are gone
    setTexts({{IdUnivoco, indexRow.value(u"IDUNIVOCO"_s).toString()},
              {IdScheduler, indexRow.value(u"IDSCHEDULER"_s).toString()},
              {IdCatalogo, indexRow.value(u"CATALOGID"_s).toString()},
              {FirmaCatalogo, indexRow.value(u"FIRMA"_s).toString()}});
    setSincronizado(indexRow.value(u"SINCRONIZADO"_s).toBool());
    setActualizaciones(indexRow.value(u"ACTUALIZACIONES"_s).toBool());
    setOculto(indexRow.value(u"OCULTO"_s).toBool());
    setFavorito(indexRow.value(u"FAVORITO"_s).toBool());
    setRating(indexRow.value(u"RATING"_s).toDouble());

    // An unreadable row is only logged. readHeader() still runs, so the fields it sets do not keep
    // the values of an earlier row.
    RowDocument::Row header;
    if (!RowDocument::Row::read(indexRow.value(u"ROW"_s).toString(), &header))
        qCWarning(lcCatalog) << "catalog" << idScheduler() << "has no readable header row";
    readHeader(header);
}

// Fills in everything that comes from a header row, both for an index row and for the header that
// a sub-catalog finds among its own rows.
void Catalog::readHeader(const RowDocument::Row &header)
{
    QString cover = header.value(RowDocument::FILENAME).toString();
    QString coverPath;
    if (!cover.isEmpty()) {
        coverPath = SafePath::resolve(RowText::productFolder() + u"/uploads"_s, cover);
        if (coverPath.isEmpty())
            cover.clear(); // an unusable name counts as no cover
    }
    const SettingsElement settings = SettingsElement::fromEncoded(header.value(RowDocument::CATALOG_SETTINGS));
    const QString orientation = header.value(RowDocument::TEXTO8).toString();
    // Any tipoCatalogo other than the document type, a missing one included, counts as multimedia.
    setTexts({{Nombre, header.value(RowDocument::TEXTO6).toString()},
              {Descripcion, header.value(RowDocument::TEXTO7).toString()},
              {Orientation, orientation},
              {FileName, cover.isEmpty() ? kCoverFolder : kCoverFolder + cover},
              {TipoCatalogo, settings.value("tipoCatalogo"_L1) == TIPOCATALOGO_DOCUMENTO ? TIPOCATALOGO_DOCUMENTO
                                                                                         : TIPOCATALOGO_MULTIMEDIA},
              {CatalogFormat, settings.value("format"_L1)}});
    // a downloaded cover's address is not kept but made from fileName
    const bool downloaded = !coverPath.isEmpty() && QFileInfo::exists(coverPath);
    // Only "H" gets the horizontal default; any other orientation, an empty one too, gets the
    // vertical one.
    const QString fallback = orientation == "H"_L1 ? DEFAULT_COVER_H : DEFAULT_COVER_V;
    const bool changed = pathContent() != (downloaded ? RowText::fileUrl(coverPath) : fallback);
    m_pathContent = downloaded ? QString() : fallback;
    m_coverDownloaded = downloaded;
    if (changed) {
        emit pathContentChanged();
        observableFieldChanged();
    }

    // Only the exact text "1" sets these flags; a missing setting or "true" leaves them off.
    setNotShare(settings.value("notShare"_L1) == "1"_L1);
    setNotScroll(settings.value("notScroll"_L1) == "1"_L1);
    setCatalogWidth(settings.number("catalogWidth"_L1));
    setCatalogHeight(settings.number("catalogHeight"_L1));
}

// Reads the stored rows and builds the pages from them. Each failure returns false before the
// build begins, so the present pages stay untouched. True means that a build ran, even if it found
// no rows.
bool Catalog::loadCatalogStructure(bool loadSubCatalogDataByIDScheduler)
{
    const bool sub = loadSubCatalogDataByIDScheduler;
    const QString catalogId = idCatalogo();
    if (buildsRunning().catalogs.contains(catalogId)) {
        qCWarning(lcCatalog) << "catalog" << catalogId << "is already being built; not built again";
        return false;
    }
    const auto server = Configuracion::getServerSeleccionado();
    if (!server) {
        qCWarning(lcCatalog) << "no selected server; the stored rows cannot be read";
        return false;
    }
    DataBaseHelper db(Configuracion::getTerminal(), server->label);

    QString scheduler = idScheduler();
    if (sub) {
        const auto index = runSelect(db, [&] { db.selectCatalogosIndice(); });
        if (!index) {
            qCWarning(lcCatalog) << "the catalog index could not be read for sub-catalog" << catalogId;
            return false;
        }
        // A sub-catalog does not rely on its own scheduler id but takes it from the index. If
        // several index rows carry the catalog id the last one wins; if none does, the id stays
        // empty.
        scheduler.clear();
        for (const SqlRow &row : *index) {
            if (row.value(u"CATALOGID"_s).toString() == catalogId)
                scheduler = row.value(u"IDSCHEDULER"_s).toString();
        }
    }
    // The scheduler id is known only now, hence a second check after the one by catalog id. An
    // empty id is left out, since sub-catalogs missing from the index all share it.
    if (!scheduler.isEmpty() && buildsRunning().schedulers.contains(scheduler)) {
        qCWarning(lcCatalog) << "catalog with scheduler id" << scheduler << "is already being built; not built again";
        return false;
    }

    QStringList rowTexts;
    // A sub-catalog missing from the index has no rows to ask for; it is built from an empty list
    // and still counts as loaded.
    if (!sub || !scheduler.isEmpty()) {
        auto rows = db.contenidoCatalogoRows(scheduler);
        if (!rows) {
            qCWarning(lcCatalog) << "the stored rows of catalog" << scheduler << "could not be read";
            return false;
        }
        rowTexts = std::move(*rows);
    }
    // All rows are in memory by now, so the connection is not held during the build, in which
    // sub-catalogs may open their own.
    db.closeConnection();

    const BuildGuard guard(catalogId, scheduler);
    buildStructure(rowTexts, sub);
    // the page total is the open catalog's; a sub-catalog is never opened
    if (!sub)
        Public::pageTotal = double(pagesArr().size());
    return true;
}

QString Catalog::getSizedName(int maxChars, const QString &separator, int maxLines) const
{
    return StringUtils::splitIntoLines(nombre(), maxChars, separator, maxLines);
}

QString Catalog::abbreviateName(int maxWidth) const
{
    const StringUtils::Result r = StringUtils::abbreviate(nombre(), -1, maxWidth);
    // A failure is only logged; the text of the result is returned either way.
    if (!r.ok())
        qCWarning(lcCatalog) << "name not abbreviated:" << r.error;
    return r.text;
}

void Catalog::buildStructure(const QStringList &rowTexts, bool loadSubCatalogDataByIDScheduler)
{
    // The document lives only for this call. Whatever pages and resources keep must be copied from
    // it, since value() hands out views.
    const RowDocument doc(rowTexts);
    buildFrom(doc, loadSubCatalogDataByIDScheduler);
}

void Catalog::buildFrom(const RowDocument &doc, bool subCatalogStep)
{
    // A sub-catalog finds its header among its own rows: for id 12 it is the row with esVentana -1
    // and the name "CATALOGOMULTIMEDIA_12", the last one if there are several. This must come
    // before the pages, which are selected and filled by the ids and orientation set here. Without
    // a header the present values stay.
    if (subCatalogStep) {
        const QString headerName = u"CATALOGOMULTIMEDIA_"_s + idCatalogo();
        const RowDocument::Row *header = nullptr;
        for (const RowDocument::Row &row : doc.rows()) {
            if (row.esVentana == -1 && row.value(RowDocument::TEXTO5) == headerName)
                header = &row;
        }
        if (header) {
            setIdUnivoco(header->text(RowDocument::IDUNIVOCO));
            setIdScheduler(header->text(RowDocument::IDSCHEDULER));
            setFirmaCatalogo(u"0"_s);
            readHeader(*header);
        }
    }

    // Pages
    const QString scheduler = idScheduler();
    const QString univoco = idUnivoco();
    const QString pageOrientation = orientation();
    Content &built = content();
    QList<Page *> &builtPages = built.pagesArr;
    QHash<QString, Page *> &builtMap = built.pagesMap;
    // The list starts anew but the map keeps its entries, so clearPages() has to come first where
    // pages of an earlier build should not remain in it.
    const QList<Page *> pagesBefore = std::exchange(builtPages, {});
    const QHash<QString, Page *> mapBefore = builtMap;
    for (const RowDocument::Row &row : doc.rows()) {
        // A page row has resource id 1, esVentana 0 and the scheduler id of this catalog.
        if (row.value(RowDocument::IDRESOURCE) != "1"_L1 || row.esVentana != 0
            || row.value(RowDocument::IDSCHEDULER) != scheduler)
            continue;
        auto *page = new Page(this);
        // The stored number counts from 1 and idx from 0, so "3" becomes 2. A NaN stays NaN and is
        // dealt with by the sort.
        page->setIdx(RowText::readNumber(row.value(RowDocument::TEXTO4)) - 1);
        const QString path = row.text(RowDocument::PATHCONTENT);
        const QString url = RowText::productFileUrl(path);
        if (url.isEmpty() && !path.trimmed().isEmpty())
            qCWarning(lcCatalog) << "page" << row.text(RowDocument::IDCONTENT)
                                 << "has an unusable picture path; read as no file";
        page->setPathContent(url);
        // An unusable path is dropped here too, so that the file name agrees with the empty
        // address.
        page->setFileName(url.isEmpty() && !path.trimmed().isEmpty() ? QString() : path);
        page->setIdContent(row.text(RowDocument::IDCONTENT));
        page->setNombre(row.text(RowDocument::TEXTO5));
        page->setOrientation(pageOrientation);
        page->setNombreCapitulo(row.text(RowDocument::TEXTO6));
        page->setIniciaCapitulo(RowText::readNumber(row.value(RowDocument::TEXTO7)) == 1);
        // If two rows share an id, both pages stay in the list but the map keeps only the later
        // one, which then receives the resources and the thumbnail.
        builtMap.insert(page->idContent(), page);
        builtPages.append(page);
    }
    // By idx ascending; an idx that is not a number after all numbers.
    std::stable_sort(builtPages.begin(), builtPages.end(), [](const Page *a, const Page *b) {
        // NaN compares false with everything, which would break the strict ordering
        // std::stable_sort requires. Treating all NaN values as equal and last restores it: 2,
        // NaN, 0 becomes 0, 2, NaN, and pages with equal idx keep their row order.
        const double x = a->idx(), y = b->idx();
        if (std::isnan(x) || std::isnan(y))
            return !std::isnan(x) && std::isnan(y);
        return x < y;
    });
    // Page numbers follow the position and not idx, so gaps close: idx 0, 4 and 7 become pages 1,
    // 2 and 3.
    for (qsizetype i = 0; i < builtPages.size(); ++i)
        builtPages[i]->setNumeroPagina(double(i + 1));

    // Resources, thumbnails and the PDF document
    for (const RowDocument::Row &row : doc.rows()) {
        // This second pass needs the finished map, because a resource row may stand before the row
        // of its page.
        const QStringView kind = row.value(RowDocument::TEXTO5);
        if (Resource::isResourceRow(row, scheduler)) {
            Page *page = builtMap.value(row.text(RowDocument::ESVENTANA));
            if (!page)
                continue; // a child, reached through its parent
            auto *resource = new Resource(page);
            resource->setIdScheduler(scheduler);
            resource->loadResourceInfo(row);
            if (resource->isDroppedWithoutFile()) {
                // Nothing else has been given this resource yet, so it can be deleted at once.
                delete resource;
                continue;
            }
            // The resource is completed from the whole document before the page receives it.
            resource->loadResources(doc);
            page->addResource(resource);
        } else if (row.esVentana > 0 && kind == "THUMBNAIL"_L1 && row.value(RowDocument::IDUNIVOCO) == univoco) {
            // Thumbnail and PDF rows are matched by the catalog's idUnivoco, whereas pages are
            // matched by scheduler id.
            if (Page *page = builtMap.value(row.text(RowDocument::ESVENTANA)))
                page->setPathThumb(uploadsFileUrl(row.text(RowDocument::FILENAME)));
        } else if (row.esVentana == 0 && kind == "PDFDOCUMENT"_L1 && row.value(RowDocument::IDUNIVOCO) == univoco) {
            // One file name gives both an address under the product folder and a native path under
            // the content base folder. With several such rows the last one stays.
            const QString file = row.text(RowDocument::FILENAME);
            setPathPdfDocument(uploadsFileUrl(file));
            setNativePathPdfDocument(nativeUploadsPath(file));
        }
    }
    // the views bound to the pages hear of the whole build at once
    // element-wise: QList's own compare hands empty lists' null data to memcmp
    const bool pagesChanged = builtPages.size() != pagesBefore.size()
                              || !std::equal(builtPages.cbegin(), builtPages.cend(), pagesBefore.cbegin());
    // Pages are compared by address and each build creates new objects, so a rebuild that yields
    // pages counts as a change even when the rows are the same.
    const bool mapChanged = builtMap != mapBefore;
    if (pagesChanged)
        emit pagesArrChanged();
    if (mapChanged)
        emit pagesMapChanged();
    if (pagesChanged || mapChanged)
        observableFieldChanged();
}
