#pragma once

#include "com/RowDocument.h"
#include "com/util/Observable.h"
#include "com/util/SettingsElement.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>

// A field read from the item's settings: the settings text is read as XML
// when one of these fields is first read or written. The fields live in
// Resource::SettingsFields, made at that first use: the items of pages
// never shown keep none.
#define QZM_SETTINGS_OBSERVABLE(Type, name, Setter)                                                                    \
    Q_PROPERTY(Type name READ name WRITE Setter NOTIFY name##Changed)                                                  \
public:                                                                                                                \
    Type name() const                                                                                                  \
    {                                                                                                                  \
        readSettings();                                                                                                \
        return m_settings->name;                                                                                       \
    }                                                                                                                  \
    void Setter(const Type &value)                                                                                     \
    {                                                                                                                  \
        readSettings();                                                                                                \
        if (m_settings->name == value)                                                                                 \
            return;                                                                                                    \
        m_settings->name = value;                                                                                      \
        emit name##Changed();                                                                                          \
    }                                                                                                                  \
    Q_SIGNAL void name##Changed();                                                                                     \
                                                                                                                       \
public:

// One interactive item of a catalog page, read from its stored row and its
// settings; it owns its children (slides, gallery pictures, group items).
class Resource : public QObject {
    Q_OBJECT
    QZM_OBSERVABLE(QString, idScheduler, setIdScheduler)
    QZM_OBSERVABLE(QString, idContent, setIdContent)
    QZM_OBSERVABLE(QString, pathContent, setPathContent)
    QZM_OBSERVABLE(QString, name, setName)
    QZM_OBSERVABLE(QString, type, setType)
    QZM_OBSERVABLE(QString, fileName, setFileName)
    Q_PROPERTY(QObject *displayObject READ displayObject WRITE setDisplayObject NOTIFY displayObjectChanged)
    QZM_SETTINGS_OBSERVABLE(double, x, setX)
    QZM_SETTINGS_OBSERVABLE(double, y, setY)
    QZM_SETTINGS_OBSERVABLE(double, w, setW)
    QZM_SETTINGS_OBSERVABLE(double, h, setH)
    QZM_SETTINGS_OBSERVABLE(double, popUpX, setPopUpX)
    QZM_SETTINGS_OBSERVABLE(double, popUpY, setPopUpY)
    QZM_SETTINGS_OBSERVABLE(double, popUpW, setPopUpW)
    QZM_SETTINGS_OBSERVABLE(double, popUpH, setPopUpH)
    QZM_SETTINGS_OBSERVABLE(double, transparent, setTransparent)
    QZM_OBSERVABLE(QString, showMode, setShowMode)
    QZM_OBSERVABLE(QString, url_mail, setUrl_mail)
    QZM_SETTINGS_OBSERVABLE(double, autoPlay, setAutoPlay)
    QZM_SETTINGS_OBSERVABLE(double, flotante, setFlotante)
    QZM_SETTINGS_OBSERVABLE(QString, buttonGroup, setButtonGroup)
    QZM_SETTINGS_OBSERVABLE(double, cerrar, setCerrar)
    QZM_SETTINGS_OBSERVABLE(double, cerrarAfuera, setCerrarAfuera)
    QZM_SETTINGS_OBSERVABLE(double, marco, setMarco)
    QZM_SETTINGS_OBSERVABLE(QString, botonCerrarAdentro, setBotonCerrarAdentro)
    QZM_SETTINGS_OBSERVABLE(double, columnsNumber, setColumnsNumber)
    QZM_SETTINGS_OBSERVABLE(double, rowsNumber, setRowsNumber)
    QZM_SETTINGS_OBSERVABLE(double, fullScreen, setFullScreen)
    QZM_OBSERVABLE(double, orden, setOrden)
    QZM_OBSERVABLE(double, tiempoExposicion, setTiempoExposicion)
    QZM_SETTINGS_OBSERVABLE(SettingsElement, bounds, setBounds)
    Q_PROPERTY(SettingsElement jvtParams READ jvtParams WRITE setJvtParams NOTIFY jvtParamsChanged)
    QZM_SETTINGS_OBSERVABLE(QString, capa, setCapa)
    QZM_SETTINGS_OBSERVABLE(QString, capaPopUp, setCapaPopUp)

public:
    static inline const QString SHOWMODE_LAYOUT = QStringLiteral("LAYOUT");
    static inline const QString SHOWMODE_POPUP = QStringLiteral("POPUP");
    static inline const QString SHOWMODE_GROUPS = QStringLiteral("GROUPS");

    explicit Resource(QObject *parent = nullptr);
    ~Resource() override;

    // Reads one resource row and its settings; a "SUBCAT" item builds its catalog.
    void loadResourceInfo(const RowDocument::Row &row);
    // Reads the item's child rows out of the catalog's rows, recursively.
    void loadResources(const RowDocument &resourcesXML);

    // The layer rule: "LAYOUT" and "GROUPS" items take layer for capa and
    // popUpLayer for capaPopUp, every other show mode the reverse; a value
    // that is not "-2".."2" gives "0". Returns {capa, capaPopUp}.
    static std::pair<QString, QString> layers(const QString &showMode, const QString &layer, const QString &popUpLayer);

    // An "IMAGE" or "SWF" item without a file is left out of a page or parent.
    bool isDroppedWithoutFile() const;
    // True for the rows the builder and the children step read as resources of
    // the catalog with that scheduler id (thumbnail and PDF rows excepted).
    static bool isResourceRow(const RowDocument::Row &row, const QString &idScheduler);

    // The further parameters of the row (TEXTO10), read as XML when first asked for.
    SettingsElement jvtParams() const;
    void setJvtParams(const SettingsElement &params);

    QObject *displayObject() const { return m_displayObject; }
    void setDisplayObject(QObject *component);

    QList<Resource *> &resourcesArr() { return m_resourcesArr; }
    const QList<Resource *> &resourcesArr() const { return m_resourcesArr; }

signals:
    void displayObjectChanged();
    void jvtParamsChanged();

private:
    struct SettingsFields {
        double x = 0, y = 0, w = 0, h = 0;
        double popUpX = 0, popUpY = 0, popUpW = 0, popUpH = 0;
        double transparent = 0, autoPlay = 0, flotante = 0, cerrar = 0, cerrarAfuera = 0, marco = 0;
        double columnsNumber = 0, rowsNumber = 0, fullScreen = 0;
        QString buttonGroup, botonCerrarAdentro, capa, capaPopUp;
        SettingsElement bounds;
    };

    void loadChildren(const RowDocument &doc, QSet<QString> &ancestors);
    // Reads the settings text kept by loadResourceInfo, once.
    void readSettings() const;
    void applySettings();

    // The settings text (percent-encoded XML, as UTF-8) and the show mode it
    // was read with, until the first use of a settings field.
    QByteArray m_settingsEncoded;
    QString m_settingsShowMode;
    mutable bool m_settingsPending = false;
    mutable std::unique_ptr<SettingsFields> m_settings;
    bool m_loaded = false;

    QPointer<QObject> m_displayObject;
    QByteArray m_jvtParamsEncoded;
    mutable std::optional<SettingsElement> m_jvtParams;
    QList<Resource *> m_resourcesArr;
};
