#pragma once

#include "com/Catalog.h"
#include "com/Page.h"
#include "com/Resource.h"

#include <QString>
#include <memory>

// An open catalog of 1024 x 768 shown in a page area of 512 x 384 (half
// scale), and resources built by hand.
class PageFixture {
public:
    PageFixture();
    ~PageFixture();

    // The device the painter sees, classified from a device-facts fake with
    // this manufacturer text ("Windows", "Android", "iOS"; anything else
    // leaves the device kind unknown).
    static void useDevice(const QString &manufacturer);

    static Resource *resource(const QString &id, const QString &type, const QString &showMode, double orden = 0,
                              const QString &settings = {});
    // A resource with its rectangle and layers set directly.
    static Resource *placed(const QString &id, const QString &type, const QString &showMode, QRectF rect,
                            const QString &capa = QStringLiteral("0"), const QString &capaPopUp = QStringLiteral("0"));

    std::unique_ptr<Catalog> catalog;
};

// Appends a child to an item, which then owns it.
void addChild(Resource *parent, Resource *child);
