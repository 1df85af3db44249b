#pragma once

#include "com/Page.h"
#include "com/RowDocument.h"
#include "com/util/Observable.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVarLengthArray>
#include <QVariantMap>

class CatalogList;

// One catalog of the signed-in user's index and, once built, the root of its
// content: the pages in page order with their resources and thumbnails, and
// the paths of the catalog's PDF document. The catalog owns its pages.
class Catalog : public QObject {
    Q_OBJECT
Q_SIGNALS:
    // After a change to any observable field, beside that field's own signal.
    void observableChanged();

private:
    QZM_OBSERVABLE(QString, idUnivoco, setIdUnivoco)
    QZM_OBSERVABLE(QString, idCatalogo, setIdCatalogo)
    // the cover's file address; see pathContent()
    Q_PROPERTY(QString pathContent READ pathContent WRITE setPathContent NOTIFY pathContentChanged)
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
    Q_PROPERTY(QList<Page *> pagesArr READ pagesArr NOTIFY pagesArrChanged)
    Q_PROPERTY(QHash<QString, Page *> pagesMap READ pagesMap NOTIFY pagesMapChanged)

public:
    static inline const QString TIPOCATALOGO_MULTIMEDIA = QStringLiteral("QZM");
    static inline const QString TIPOCATALOGO_DOCUMENTO = QStringLiteral("DOC");
    static inline const QString DEFAULT_COVER_H = QStringLiteral("images/defaultCover_H.jpg");
    static inline const QString DEFAULT_COVER_V = QStringLiteral("images/defaultCover_V.jpg");

    explicit Catalog(QObject *parent = nullptr);
    ~Catalog() override;

    // The cover: the file address of the downloaded cover named by fileName
    // when the index row brought one that was there, else a default cover or
    // what was set. A downloaded cover's address is made when asked for, so
    // that the thousands of catalogs of a large account do not each keep one.
    QString pathContent() const;
    void setPathContent(const QString &value);

    // Fills the catalog from one row of the local catalog index, keyed by
    // column name (IDUNIVOCO, IDSCHEDULER, SINCRONIZADO, ..., ROW).
    void loadCatalogInfo(const QVariantMap &indexRow);

    // Reads the catalog's stored rows from the local database (by scheduler id)
    // and builds its pages, resources, thumbnails and PDF paths. False when the
    // rows could not be read, or when the catalog is already being built; the
    // catalog is then left as it was and must not be opened. With the flag the
    // catalog is a sub-catalog known by idCatalogo: its scheduler id is looked
    // up in the index and its own header is first read from its rows.
    [[nodiscard]] bool loadCatalogStructure(bool loadSubCatalogDataByIDScheduler = false);

    // Builds from ROW texts already read (the build step of loadCatalogStructure).
    void buildStructure(const QStringList &rowTexts, bool loadSubCatalogDataByIDScheduler = false);

    // nombre word-wrapped into lines shorter than maxChars.
    QString getSizedName(int maxChars = 15, const QString &separator = QStringLiteral("\n"), int maxLines = 0) const;
    // nombre shortened to maxWidth units; "" (and a log line) when maxWidth is too small.
    QString abbreviateName(int maxWidth = 10) const;

    Page *pageCurrent() const { return m_pageCurrent; }
    void setPageCurrent(Page *page);

    // Announced once a build has filled them and when they are emptied.
    const QList<Page *> &pagesArr() const { return m_pagesArr; }
    const QHash<QString, Page *> &pagesMap() const { return m_pagesMap; }
    // Empties pagesArr, gives the catalog a new, empty pagesMap and deletes
    // the pages later: a view still holding one (through a QPointer) sees it
    // go only after the call under way.
    void clearPages();

signals:
    void pageCurrentChanged();
    void pagesArrChanged();
    void pagesMapChanged();
    void pathContentChanged();

private:
    friend class CatalogList;

    // After any observable change: the signal, and the lists holding the
    // catalog are told directly (a connection per entry would weigh more than
    // the entry's own fields in an account of thousands).
    void observableFieldChanged();
    void readHeader(const RowDocument::Row &header);
    void buildFrom(const RowDocument &doc, bool subCatalogStep);

    QPointer<Page> m_pageCurrent;
    QList<Page *> m_pagesArr;
    QHash<QString, Page *> m_pagesMap;
    QString m_pathContent;
    // pathContent is the address of the downloaded cover in fileName
    bool m_coverDownloaded = false;
    QVarLengthArray<CatalogList *, 1> m_lists;
};
