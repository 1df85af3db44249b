#pragma once

#include "com/Page.h"
#include "com/util/Observable.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

class RowDocument;

// One catalog of the signed-in user's index and, once built, the root of its
// content: the pages in page order with their resources and thumbnails, and
// the paths of the catalog's PDF document. The catalog owns its pages.
class Catalog : public QObject {
    Q_OBJECT
    QZM_OBSERVABLE(QString, idUnivoco, setIdUnivoco)
    QZM_OBSERVABLE(QString, idCatalogo, setIdCatalogo)
    QZM_OBSERVABLE(QString, pathContent, setPathContent)
    QZM_OBSERVABLE(QString, nombre, setNombre)
    QZM_OBSERVABLE(QString, descripcion, setDescripcion)
    QZM_OBSERVABLE(QString, orientation, setOrientation)
    QZM_OBSERVABLE(QString, idScheduler, setIdScheduler)
    QZM_OBSERVABLE(bool, sincronizado, setSincronizado)
    QZM_OBSERVABLE(bool, oculto, setOculto)
    QZM_OBSERVABLE(bool, favorito, setFavorito)
    QZM_OBSERVABLE(double, rating, setRating)
    QZM_OBSERVABLE(bool, actualizaciones, setActualizaciones)
    QZM_OBSERVABLE(QString, tipoCatalogo, setTipoCatalogo)
    QZM_OBSERVABLE(QString, pathPdfDocument, setPathPdfDocument)
    QZM_OBSERVABLE(QString, nativePathPdfDocument, setNativePathPdfDocument)
    QZM_OBSERVABLE(QString, firmaCatalogo, setFirmaCatalogo)
    QZM_OBSERVABLE(bool, catalogoFreezado, setCatalogoFreezado)
    QZM_OBSERVABLE(QString, fileName, setFileName)
    QZM_OBSERVABLE(bool, notShare, setNotShare)
    QZM_OBSERVABLE(bool, notScroll, setNotScroll)
    QZM_OBSERVABLE(double, catalogWidth, setCatalogWidth)
    QZM_OBSERVABLE(double, catalogHeight, setCatalogHeight)
    QZM_OBSERVABLE(QString, catalogFormat, setCatalogFormat)
    Q_PROPERTY(Page *pageCurrent READ pageCurrent WRITE setPageCurrent NOTIFY pageCurrentChanged)

public:
    static inline const QString TIPOCATALOGO_MULTIMEDIA = QStringLiteral("QZM");
    static inline const QString TIPOCATALOGO_DOCUMENTO = QStringLiteral("DOC");
    static inline const QString DEFAULT_COVER_H = QStringLiteral("images/defaultCover_H.jpg");
    static inline const QString DEFAULT_COVER_V = QStringLiteral("images/defaultCover_V.jpg");

    explicit Catalog(QObject *parent = nullptr);
    ~Catalog() override;

    // Fills the catalog from one row of the local catalog index, keyed by
    // column name (IDUNIVOCO, IDSCHEDULER, SINCRONIZADO, ..., ROW).
    void loadCatalogInfo(const QVariantMap &indexRow);

    // Builds from ROW texts already read (the build step of loadCatalogStructure).
    void buildStructure(const QStringList &rowTexts, bool loadSubCatalogDataByIDScheduler = false);

    Page *pageCurrent() const { return m_pageCurrent; }
    void setPageCurrent(Page *page);

    const QList<Page *> &pagesArr() const { return m_pagesArr; }
    const QHash<QString, Page *> &pagesMap() const { return m_pagesMap; }
    // Empties pagesArr, gives the catalog a new, empty pagesMap and frees the pages.
    void clearPages();

signals:
    void pageCurrentChanged();

private:
    void readHeader(const class QXmlStreamAttributes &header);
    void buildFrom(const RowDocument &doc, bool subCatalogStep);

    QPointer<Page> m_pageCurrent;
    QList<Page *> m_pagesArr;
    QHash<QString, Page *> m_pagesMap;
};
