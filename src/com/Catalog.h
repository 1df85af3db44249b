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

#include <array>
#include <initializer_list>
#include <memory>

class CatalogList;

// A text field of Catalog kept in the catalog's one packed text (see
// Catalog::text); declared like QZM_OBSERVABLE, with the same signals.
#define QZM_CATALOG_TEXT(name, Setter, field)                                                                          \
    Q_PROPERTY(QString name READ name WRITE Setter NOTIFY name##Changed)                                               \
public:                                                                                                                \
    QString name() const { return text(field); }                                                                       \
    void Setter(const QString &value) { setTexts({{field, value}}); }                                                  \
    Q_SIGNAL void name##Changed();                                                                                     \
                                                                                                                       \
private:

// One catalog of the signed-in user's index and, once built, the root of its
// content: the pages in page order with their resources and thumbnails, and
// the paths of the catalog's PDF document. The catalog owns its pages.
class Catalog : public QObject {
    Q_OBJECT
Q_SIGNALS:
    // After a change to any observable field, beside that field's own signal.
    void observableChanged();

private:
    // The texts of a catalog live in one packed text: an account of
    // thousands of catalogs would otherwise keep a string of its own for
    // each of them, scattered through the heap.
    enum Text : quint8 {
        Nombre,
        Orientation,
        TipoCatalogo,
        IdUnivoco,
        IdCatalogo,
        Descripcion,
        IdScheduler,
        PathPdfDocument,
        NativePathPdfDocument,
        FirmaCatalogo,
        FileName,
        CatalogFormat,
        TextCount
    };

    QZM_CATALOG_TEXT(idUnivoco, setIdUnivoco, IdUnivoco)
    QZM_CATALOG_TEXT(idCatalogo, setIdCatalogo, IdCatalogo)
    // the cover's file address; see pathContent()
    Q_PROPERTY(QString pathContent READ pathContent WRITE setPathContent NOTIFY pathContentChanged)
    QZM_CATALOG_TEXT(nombre, setNombre, Nombre)
    QZM_CATALOG_TEXT(descripcion, setDescripcion, Descripcion)
    QZM_CATALOG_TEXT(orientation, setOrientation, Orientation)
    QZM_CATALOG_TEXT(idScheduler, setIdScheduler, IdScheduler)
    QZM_OBSERVABLE(bool, sincronizado, setSincronizado)
    QZM_OBSERVABLE(bool, oculto, setOculto)
    QZM_OBSERVABLE(bool, favorito, setFavorito)
    QZM_OBSERVABLE(double, rating, setRating)
    QZM_OBSERVABLE(bool, actualizaciones, setActualizaciones)
    QZM_CATALOG_TEXT(tipoCatalogo, setTipoCatalogo, TipoCatalogo)
    QZM_CATALOG_TEXT(pathPdfDocument, setPathPdfDocument, PathPdfDocument)
    QZM_CATALOG_TEXT(nativePathPdfDocument, setNativePathPdfDocument, NativePathPdfDocument)
    QZM_CATALOG_TEXT(firmaCatalogo, setFirmaCatalogo, FirmaCatalogo)
    QZM_OBSERVABLE(bool, catalogoFreezado, setCatalogoFreezado)
    QZM_CATALOG_TEXT(fileName, setFileName, FileName)
    QZM_OBSERVABLE(bool, notShare, setNotShare)
    QZM_OBSERVABLE(bool, notScroll, setNotScroll)
    QZM_OBSERVABLE(double, catalogWidth, setCatalogWidth)
    QZM_OBSERVABLE(double, catalogHeight, setCatalogHeight)
    QZM_CATALOG_TEXT(catalogFormat, setCatalogFormat, CatalogFormat)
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

    Page *pageCurrent() const { return m_content ? m_content->pageCurrent.data() : nullptr; }
    void setPageCurrent(Page *page);

    // Announced once a build has filled them and when they are emptied.
    const QList<Page *> &pagesArr() const;
    const QHash<QString, Page *> &pagesMap() const;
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

    QString text(Text field) const;
    struct TextChange {
        Text field;
        QString value;
    };
    // Sets the fields at once (one new packed text); each field that changed
    // then sends its signal, as its own setter does.
    void setTexts(std::initializer_list<TextChange> changes);

    // The built content, made by the first build.
    struct Content {
        QPointer<Page> pageCurrent;
        QList<Page *> pagesArr;
        QHash<QString, Page *> pagesMap;
    };
    Content &content();

    // UTF-8, the fields one after another; m_textEnds[f] is where field f ends
    QByteArray m_texts;
    std::array<quint32, TextCount> m_textEnds{};
    std::unique_ptr<Content> m_content;
    QString m_pathContent;
    // pathContent is the address of the downloaded cover in fileName
    bool m_coverDownloaded = false;
    QVarLengthArray<CatalogList *, 1> m_lists;
};
