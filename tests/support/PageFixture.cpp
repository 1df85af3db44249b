/*
 * Puts an open catalog and a known device into the global state of Public, and makes resources by
 * hand for it. The constructor resets that state before filling it, and the destructor resets it
 * again. Resources come back as plain pointers that belong to the caller until addChild() hands
 * them to a parent.
 */
#include "support/PageFixture.h"

#include "com/Public.h"
#include "components/ComponentFactory.h"
#include "platform/DeviceFacts.h"
#include "support/fakes/PlatformFakes.h"

#include <QRectF>
#include <QXmlStreamReader>

PageFixture::PageFixture() : catalog(std::make_unique<Catalog>())
{
    Public::resetForTests();
    ComponentFactory::resetMakers();
    catalog->setCatalogWidth(1024);
    catalog->setCatalogHeight(768);
    catalog->setOrientation(QStringLiteral("H"));
    catalog->setIdScheduler(QStringLiteral("7201"));
    catalog->setNombre(QStringLiteral("Colección"));
    Public::catalogCurrent = QPointer<Catalog>(catalog.get());
    // Half of the catalog's size: 512 / 1024 and 384 / 768 both give 0.5.
    Public::widthScreenReference = 512;
    Public::heightScreenReference = 384;
    useDevice(QStringLiteral("Windows 10"));
}

PageFixture::~PageFixture()
{
    // This body runs before the catalog member is destroyed, so the global state is reset while
    // the catalog still exists.
    ComponentFactory::resetMakers();
    Public::resetForTests();
}

void PageFixture::useDevice(const QString &manufacturer)
{
    auto fake = std::make_unique<platform::DeviceFactsFake>();
    fake->manufacturerValue = manufacturer;
    // The values are read through this reference before install() takes the fake over.
    const platform::DeviceFactsFake &facts = *fake;
    Public::DEVICE_OS = QString();
    Public::initSystemValues(facts.manufacturer(), facts.deviceDpi(), facts.applicationDpi(),
                             facts.screenResolution().width(), facts.screenResolution().height());
    platform::DeviceFacts::install(std::move(fake));
}

Resource *PageFixture::resource(const QString &id, const QString &type, const QString &showMode, double orden,
                                const QString &settings)
{
    auto *r = new Resource;
    r->setIdContent(id);
    r->setType(type);
    r->setShowMode(showMode);
    r->setOrden(orden);
    if (!settings.isEmpty()) {
        QXmlStreamReader xml(settings);
        // Takes the attributes of the first start element as the bounds and reads no further. Text
        // without one, or broken before it, ends the loop with no bounds set, because atEnd() is
        // also true after a parse error.
        while (!xml.atEnd())
            if (xml.readNext() == QXmlStreamReader::StartElement) {
                r->setBounds(SettingsElement(xml.attributes()));
                break;
            }
    }
    r->setCapa(QStringLiteral("0"));
    r->setCapaPopUp(QStringLiteral("0"));
    return r;
}

Resource *PageFixture::placed(const QString &id, const QString &type, const QString &showMode, QRectF rect,
                              const QString &capa, const QString &capaPopUp)
{
    // Made with order 0 and no settings, so the rectangle comes from the setters below alone.
    Resource *r = resource(id, type, showMode);
    r->setX(rect.x());
    r->setY(rect.y());
    r->setW(rect.width());
    r->setH(rect.height());
    r->setCapa(capa);
    r->setCapaPopUp(capaPopUp);
    return r;
}

void addChild(Resource *parent, Resource *child)
{
    child->setParent(parent);
    parent->resourcesArr().append(child);
}
