#pragma once

#include "com/util/Observable.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <limits>

class Resource;

// One page of an opened catalog: order, number, id, name, picture, thumbnail,
// chapter and its top-level resources, which the page owns.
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

    // Appends the resource (the page takes it) and maps it under its idContent.
    void addResource(Resource *resource);
    // The mapped resource, or none.
    Resource *getResource(const QString &idContent) const { return m_resourceMap.value(idContent); }

    QList<Resource *> &resourcesArr() { return m_resourcesArr; }
    const QList<Resource *> &resourcesArr() const { return m_resourcesArr; }
    const QHash<QString, Resource *> &resourceMap() const { return m_resourceMap; }

private:
    QList<Resource *> m_resourcesArr;
    QHash<QString, Resource *> m_resourceMap;
};
