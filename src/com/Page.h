#pragma once

#include "com/util/Observable.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <limits>

class GroupButton;
class GroupContainer;
class MultimediaGroup;
class PageComponent;
class Resource;
class SliderContainer;

// One page of an opened catalog: order, number, id, name, picture, thumbnail,
// chapter and its top-level resources, which the page owns. It is also the
// painter that turns its resources into components in the five layers of
// its group, and the keeper of the page's group-button rules.
class Page : public QObject {
    Q_OBJECT
    QZM_OBSERVABLE(double, idx, setIdx)
    QZM_OBSERVABLE(QString, idContent, setIdContent) // null on a nested group page
    QZM_OBSERVABLE(QString, pathContent, setPathContent)
    QZM_OBSERVABLE(QString, pathThumb, setPathThumb)
    QZM_OBSERVABLE(QString, nombre, setNombre)
    QZM_OBSERVABLE(QString, orientation, setOrientation)
    QZM_OBSERVABLE(double, numeroPagina, setNumeroPagina)
    QZM_OBSERVABLE(bool, iniciaCapitulo, setIniciaCapitulo)
    QZM_OBSERVABLE(QString, nombreCapitulo, setNombreCapitulo)
    QZM_OBSERVABLE(QString, fileName, setFileName)

public:
    explicit Page(QObject *parent = nullptr);
    ~Page() override;

    // Appends the resource (the page takes it).
    void addResource(Resource *resource);
    // The resource added last under that idContent, or none. A page has a
    // few resources: a search of the list spares each page a hash table.
    Resource *getResource(const QString &idContent) const;

    QList<Resource *> &resourcesArr() { return m_resourcesArr; }
    const QList<Resource *> &resourcesArr() const { return m_resourcesArr; }

    // The group the page paints into; set only when it differs.
    MultimediaGroup *viewContainer() const;
    void setViewContainer(MultimediaGroup *group);

    // The page of a nested group (made by its group container) reports no
    // "MULTIMEDIA_READY"; every other page does, also one without an id.
    bool isGroupPage() const { return m_groupPage; }
    void setGroupPage(bool on) { m_groupPage = on; }

    // Paints the resources into the group, by orden descending, and reports
    // "MULTIMEDIA_READY" bubbling on the group. Nothing without a group.
    void paintResources();
    // Places the component of a "LAYOUT" or "POPUP" item.
    void makeResource(Resource *resource, PageComponent *component);
    // Makes the group button of a "GROUPS" item.
    void makeGroupResource(Resource *resource);

    // Takes the painted components off the page; the resources stay.
    void reset();
    // Refreshes each shown component that offers it.
    void refresh();
    // The page has become the visible page.
    void notificarPaginaVisible(bool pageChanged = false);

    void removeAllGroupResources();
    void removeAllHTMLGroupResources();
    void removeAllPopUps();
    void removeAllCloseOutsideGroupResources();
    void removeAllGroupResourcesRepeatAnimation();

    const QList<QPointer<GroupButton>> &groupButtonsArr() const { return m_groupButtonsArr; }
    const QList<QPointer<SliderContainer>> &slidersArray() const { return m_slidersArray; }
    const QList<QPointer<GroupContainer>> &groupArray() const { return m_groupArray; }

    // The delay between a group button's report and the closing of its mates
    // (100 ms; tests lower it). Made on first use.
    QTimer &timerTransiciones();

private:
    void groupButtonReported(GroupButton *button);
    void closeGroupMates();

    QList<Resource *> m_resourcesArr;
    QPointer<MultimediaGroup> m_viewContainer;
    QPointer<Resource> m_resourseTarget;
    QList<QPointer<GroupButton>> m_groupButtonsArr;
    QList<QPointer<SliderContainer>> m_slidersArray;
    QList<QPointer<GroupContainer>> m_groupArray;
    QTimer *m_timerTransiciones = nullptr;
    bool m_groupPage = false;
};
