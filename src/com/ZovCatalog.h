#pragma once

#include "com/Catalog.h"

#include <QPointer>
#include <QWidget>

class BitmapImage;
class QLabel;
class QPlainTextEdit;

// The card of one catalog in the home list: the cover in its landscape or
// portrait frame, the title, the description and the controls. Every
// control sends a bubbling request without payload ("CATALOG_SYNC_REQUEST",
// "CATALOG_PLAY_REQUEST", "CATALOG_DELETE_REQUEST",
// "CATALOG_FULLSCREEN_REQUEST"); the receiver reads the catalog from the
// card. On the desktop a synchronised catalog's cover shows an overlay with
// an in-window and a full-screen option while the pointer is over it.
class ZovCatalog : public QWidget {
    Q_OBJECT
    Q_PROPERTY(Catalog *catalog READ catalog WRITE setCatalog NOTIFY catalogChanged)
    Q_PROPERTY(bool isPortraitOriented READ isPortraitOriented NOTIFY isPortraitOrientedChanged)
public:
    // Pictures of the card, by the names the card uses for them.
    static QString picture(const QString &name);

    explicit ZovCatalog(QWidget *parent = nullptr);
    ~ZovCatalog() override;

    Catalog *catalog() const { return m_catalog; }
    void setCatalog(Catalog *catalog);
    bool isPortraitOriented() const { return m_portrait; }

    // The cover image of the catalog's orientation ("imgHor" for "H").
    QWidget *coverFrame() const;
    QWidget *imgHor() const { return m_frameH; }
    QWidget *imgVer() const { return m_frameV; }
    QWidget *desktopOptions() const { return m_optionsH; }
    QWidget *desktopOptionsVertical() const { return m_optionsV; }
    QWidget *inWindow(bool vertical) const { return vertical ? m_inWindowV : m_inWindowH; }
    QWidget *inFullscreen(bool vertical) const { return vertical ? m_inFullscreenV : m_inFullscreenH; }
    QLabel *titlePortrait() const { return m_titlePortrait; }
    QLabel *titleLandscape() const { return m_titleLandscape; }
    QPlainTextEdit *ta1() const { return m_ta1; }
    QWidget *syncSingleCatalog() const { return m_sync; }
    QWidget *updateSingleCatalog() const { return m_update; }
    QWidget *removeSingleCatalog() const { return m_remove; }
    QWidget *hideSingleCatalog() const { return m_hide; }
    QList<QLabel *> captions() const { return m_captions; }
    BitmapImage *coverImage(bool vertical) const { return vertical ? m_coverV : m_coverH; }

    QString currentState() const { return m_state; }
    void setCurrentState(const QString &state);

    void setCatalogTitle(bool portrait);
    // The height of one card in the list.
    static int rowHeight();

signals:
    void catalogChanged();
    void isPortraitOrientedChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void refresh();
    void applyState();
    void send(const QString &type);
    void imageClickHandler();
    void showOverlay(bool show);
    void onOrientationChanging(const QString &afterTurn);

    QPointer<Catalog> m_catalog;
    QList<QMetaObject::Connection> m_bindings;
    bool m_portrait = false;
    QString m_state = QStringLiteral("SMALL");

    QWidget *m_column1 = nullptr;
    QWidget *m_column2 = nullptr;
    QWidget *m_frameH = nullptr;
    QWidget *m_frameV = nullptr;
    BitmapImage *m_coverH = nullptr;
    BitmapImage *m_coverV = nullptr;
    BitmapImage *m_reflejoAncho = nullptr;
    BitmapImage *m_reflejoAngosto = nullptr;
    QWidget *m_optionsH = nullptr;
    QWidget *m_optionsV = nullptr;
    QWidget *m_inWindowH = nullptr;
    QWidget *m_inFullscreenH = nullptr;
    QWidget *m_inWindowV = nullptr;
    QWidget *m_inFullscreenV = nullptr;
    QLabel *m_titlePortrait = nullptr;
    QLabel *m_titleLandscape = nullptr;
    QPlainTextEdit *m_ta1 = nullptr;
    QWidget *m_grupoBotones = nullptr;
    QWidget *m_grupoLabels = nullptr;
    QWidget *m_sync = nullptr;
    QWidget *m_update = nullptr;
    QWidget *m_remove = nullptr;
    QWidget *m_hide = nullptr;
    QList<QLabel *> m_captions;
    QLabel *m_syncLabel = nullptr;
    QLabel *m_updateLabel = nullptr;
    QLabel *m_removeLabel = nullptr;
    QLabel *m_hideLabel = nullptr;
    QMetaObject::Connection m_stage;
};
