#include "com/Catalog.h"

#include "com/Page.h"
#include "com/Resource.h"
#include "com/RowDocument.h"
#include "com/util/RowText.h"
#include "com/util/SafePath.h"
#include "com/util/SettingsElement.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QXmlStreamAttributes>
#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcCatalog, "com.Catalog")

using namespace Qt::StringLiterals;

namespace {

QString uploadsFileUrl(const QString &fileName)
{
    return fileName.trimmed().isEmpty() ? QString() : RowText::productFileUrl(u"uploads/"_s + fileName);
}

} // namespace

Catalog::Catalog(QObject *parent) : QObject(parent) {}

Catalog::~Catalog() = default;

void Catalog::setPageCurrent(Page *page)
{
    if (m_pageCurrent == page)
        return;
    m_pageCurrent = page;
    emit pageCurrentChanged();
}

void Catalog::clearPages()
{
    const QList<Page *> pages = findChildren<Page *>(QString(), Qt::FindDirectChildrenOnly);
    m_pagesArr.clear();
    m_pagesMap = {};
    setPageCurrent(nullptr);
    qDeleteAll(pages);
}

void Catalog::loadCatalogInfo(const QVariantMap &indexRow)
{
    setIdUnivoco(indexRow.value(u"IDUNIVOCO"_s).toString());
    setIdScheduler(indexRow.value(u"IDSCHEDULER"_s).toString());
    setSincronizado(indexRow.value(u"SINCRONIZADO"_s).toBool());
    setActualizaciones(indexRow.value(u"ACTUALIZACIONES"_s).toBool());
    setOculto(indexRow.value(u"OCULTO"_s).toBool());
    setFavorito(indexRow.value(u"FAVORITO"_s).toBool());
    setRating(indexRow.value(u"RATING"_s).toDouble());
    setIdCatalogo(indexRow.value(u"CATALOGID"_s).toString());
    setFirmaCatalogo(indexRow.value(u"FIRMA"_s).toString());

    QXmlStreamAttributes header;
    if (!RowText::readElement(indexRow.value(u"ROW"_s).toString(), &header))
        qCWarning(lcCatalog) << "catalog" << m_idScheduler << "has no readable header row";
    readHeader(header);
}

void Catalog::readHeader(const QXmlStreamAttributes &header)
{
    setNombre(header.value("TEXTO6"_L1).toString());
    setDescripcion(header.value("TEXTO7"_L1).toString());
    setOrientation(header.value("TEXTO8"_L1).toString());

    QString cover = header.value("FILENAME"_L1).toString();
    QString coverPath;
    if (!cover.isEmpty()) {
        coverPath = SafePath::resolve(RowText::productFolder() + u"/uploads"_s, cover);
        if (coverPath.isEmpty())
            cover.clear(); // an unusable name counts as no cover
    }
    setFileName(u"imgTmp/"_s + cover);
    if (!coverPath.isEmpty() && QFileInfo::exists(coverPath))
        setPathContent(RowText::fileUrl(coverPath));
    else
        setPathContent(m_orientation == "H"_L1 ? DEFAULT_COVER_H : DEFAULT_COVER_V);

    const SettingsElement settings = SettingsElement::fromEncoded(header.value("CATALOG_SETTINGS"_L1));
    setTipoCatalogo(settings.value("tipoCatalogo"_L1));
    setNotShare(settings.value("notShare"_L1) == "1"_L1);
    setNotScroll(settings.value("notScroll"_L1) == "1"_L1);
    setCatalogFormat(settings.value("format"_L1));
    setCatalogWidth(settings.number("catalogWidth"_L1));
    setCatalogHeight(settings.number("catalogHeight"_L1));
    if (m_tipoCatalogo != TIPOCATALOGO_DOCUMENTO)
        setTipoCatalogo(TIPOCATALOGO_MULTIMEDIA);
}

void Catalog::buildStructure(const QStringList &rowTexts, bool loadSubCatalogDataByIDScheduler)
{
    const RowDocument doc(rowTexts);
    buildFrom(doc, loadSubCatalogDataByIDScheduler);
}

void Catalog::buildFrom(const RowDocument &doc, bool subCatalogStep)
{
    if (subCatalogStep) {
        const QString headerName = u"CATALOGOMULTIMEDIA_"_s + m_idCatalogo;
        const RowDocument::Row *header = nullptr;
        for (const RowDocument::Row &row : doc.rows()) {
            if (row.esVentana == -1 && row.value("TEXTO5"_L1) == headerName)
                header = &row;
        }
        if (header) {
            setIdUnivoco(header->text("IDUNIVOCO"_L1));
            setIdScheduler(header->text("IDSCHEDULER"_L1));
            setFirmaCatalogo(u"0"_s);
            readHeader(header->attributes);
        }
    }

    // Pages
    m_pagesArr.clear();
    for (const RowDocument::Row &row : doc.rows()) {
        if (row.value("IDRESOURCE"_L1) != "1"_L1 || row.esVentana != 0
            || row.value("IDSCHEDULER"_L1) != m_idScheduler)
            continue;
        auto *page = new Page(this);
        page->setIdx(RowText::readNumber(row.value("TEXTO4"_L1)) - 1);
        const QString path = row.text("PATHCONTENT"_L1);
        const QString url = RowText::productFileUrl(path);
        if (url.isEmpty() && !path.trimmed().isEmpty())
            qCWarning(lcCatalog) << "page" << row.text("IDCONTENT"_L1) << "has an unusable picture path; read as no file";
        page->setPathContent(url);
        page->setFileName(url.isEmpty() && !path.trimmed().isEmpty() ? QString() : path);
        page->setIdContent(row.text("IDCONTENT"_L1));
        page->setNombre(row.text("TEXTO5"_L1));
        page->setOrientation(m_orientation);
        page->setNombreCapitulo(row.text("TEXTO6"_L1));
        page->setIniciaCapitulo(RowText::readNumber(row.value("TEXTO7"_L1)) == 1);
        m_pagesMap.insert(page->idContent(), page);
        m_pagesArr.append(page);
    }
    // By idx ascending; an idx that is not a number after all numbers.
    std::stable_sort(m_pagesArr.begin(), m_pagesArr.end(), [](const Page *a, const Page *b) {
        const double x = a->idx(), y = b->idx();
        if (std::isnan(x) || std::isnan(y))
            return !std::isnan(x) && std::isnan(y);
        return x < y;
    });
    for (qsizetype i = 0; i < m_pagesArr.size(); ++i)
        m_pagesArr[i]->setNumeroPagina(double(i + 1));

    // Resources, thumbnails and the PDF document
    for (const RowDocument::Row &row : doc.rows()) {
        const QStringView kind = row.value("TEXTO5"_L1);
        if (Resource::isResourceRow(row, m_idScheduler)) {
            Page *page = m_pagesMap.value(row.text("ESVENTANA"_L1));
            if (!page)
                continue; // a child, reached through its parent
            auto *resource = new Resource(page);
            resource->setIdScheduler(m_idScheduler);
            resource->loadResourceInfo(row);
            if (resource->isDroppedWithoutFile()) {
                delete resource;
                continue;
            }
            resource->loadResources(doc);
            page->addResource(resource);
        } else if (row.esVentana > 0 && kind == "THUMBNAIL"_L1 && row.value("IDUNIVOCO"_L1) == m_idUnivoco) {
            if (Page *page = m_pagesMap.value(row.text("ESVENTANA"_L1)))
                page->setPathThumb(uploadsFileUrl(row.text("FILENAME"_L1)));
        } else if (row.esVentana == 0 && kind == "PDFDOCUMENT"_L1 && row.value("IDUNIVOCO"_L1) == m_idUnivoco) {
            const QString file = row.text("FILENAME"_L1);
            setPathPdfDocument(uploadsFileUrl(file));
            setNativePathPdfDocument(file.trimmed().isEmpty() ? QString()
                                                              : RowText::productFilePath(u"uploads/"_s + file));
        }
    }
}
