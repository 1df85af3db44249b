/*
 * Draws the face of a resource's button, either a still picture chosen by the resource's type or
 * an animated one chosen by its "tipoBoton" setting, centred in a tap area that covers the button.
 * The constructor makes the parts for both kinds, and draw() then deletes the animation or empties
 * the still picture, depending on the resource. Presses on the tap area come out as this object's
 * own signals, which relayPressesFrom() can pass on in the name of another item.
 */
#include "components/ResourceButtonFace.h"

#include "com/Resource.h"
#include "com/share/events/ItemSelectEvent.h"
#include "components/IconTapArea.h"
#include "components/PageComponent.h"

#include <QHash>
#include <QLoggingCategory>
#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcResourceButtonFace, "components.ResourceButtonFace")

namespace {
// Stands over the animation; presses fall through to the tap area.
class SwfClick : public QGraphicsObject {
public:
    using QGraphicsObject::QGraphicsObject;
    double side = 0;
    void setSide(double s)
    {
        // The scene has to hear of the change while boundingRect() still gives the old size, or
        // its index would go stale.
        prepareGeometryChange();
        side = s;
    }
    QRectF boundingRect() const override { return {0, 0, side, side}; }
    void paint(QPainter *, const QStyleOptionGraphicsItem *, QWidget *) override {}
};

QString face(const char *name)
{
    return QStringLiteral(":/components/images/face/") + QLatin1String(name) + QLatin1String(".svg");
}
} // namespace

// The set is built on the first call and shared from then on, so the reference stays valid while
// the program runs.
const ButtonIconSet &ButtonIconSet::linkIcons()
{
    static const ButtonIconSet set = [] {
        ButtonIconSet s;
        s.iconImage = face("iconImage");
        s.iconVideo = face("iconVideo");
        s.iconAudio = face("iconAudio");
        s.iconWeb = face("iconWeb");
        s.iconMail = face("iconMail");
        s.iconMap = face("iconMap");
        s.iconGoTo = face("iconGoTo");
        s.iconSwf = face("iconSwf");
        s.iconSlider = face("iconSlider");
        s.iconGroup = face("iconGroup");
        s.iconPdf = face("iconPdf");
        s.iconGallery = face("iconGallery");
        // The order matters: animation() finds "BOTON1" at index 0, "BOTON2" at index 1 and so on.
        for (int i = 1; i <= 9; ++i)
            s.iconBoton << QStringLiteral(":/components/images/face/iconBoton%1.svg").arg(i);
        return s;
    }();
    return set;
}

ResourceButtonFace::ResourceButtonFace(const ButtonIconSet &icons, QGraphicsItem *parent)
    : QGraphicsObject(parent), m_icons(icons), m_buttonContainer(new IconTapArea(this))
{
    m_swf = new IconItem(m_buttonContainer);
    // Made after the animation under the same parent, so it is stacked above it.
    auto *click = new SwfClick(m_buttonContainer);
    m_swfClick = click;
    connect(m_buttonContainer, &IconTapArea::pressed, this, &ResourceButtonFace::pressed);
    connect(m_buttonContainer, &IconTapArea::released, this, &ResourceButtonFace::released);
    connect(m_buttonContainer, &IconTapArea::tapped, this, &ResourceButtonFace::tapped);
}

ResourceButtonFace::~ResourceButtonFace() = default;

// The icon takes 80 percent of the shorter side, at most 45: 50 x 40 gives 32, 100 x 100 gives 45
// instead of 80. The test for finite values comes before the cast, since casting NaN or infinity
// to int is undefined; a NaN result gives 0, an infinite one 45. Negative sizes give 0.
int ResourceButtonFace::iconSide(double width, double height)
{
    const double w = std::trunc(width * 80 / 100);
    const double h = std::trunc(height * 80 / 100);
    const double side = std::min(w, h);
    if (!std::isfinite(side) || side > 45)
        return std::isnan(side) ? 0 : 45;
    return std::max(0, int(side));
}

QString ResourceButtonFace::typePicture(const ButtonIconSet &icons, const QString &type)
{
    const QHash<QString, QString> table{
        {QStringLiteral("IMAGE"), icons.iconImage},     {QStringLiteral("VIDEO"), icons.iconVideo},
        {QStringLiteral("AUDIO"), icons.iconAudio},     {QStringLiteral("HTML"), icons.iconWeb},
        {QStringLiteral("MAIL"), icons.iconMail},       {QStringLiteral("MAP"), icons.iconMap},
        {QStringLiteral("GOTO"), icons.iconGoTo},       {QStringLiteral("SWF"), icons.iconSwf},
        {QStringLiteral("PAGE_SLI"), icons.iconSlider}, {QStringLiteral("PAGE_GRO"), icons.iconGroup},
        {QStringLiteral("PDF"), icons.iconPdf},         {QStringLiteral("PAGE_GAL"), icons.iconGallery},
    };
    // A type that is not in the table gets the image icon.
    return table.value(type, icons.iconImage);
}

// Compares the whole text, so with nine icons "BOTON3" gives the third, while "BOTON10" or
// "BOTON03" gives an empty path.
QString ResourceButtonFace::animation(const ButtonIconSet &icons, const QString &tipoBoton)
{
    for (int i = 1; i <= icons.iconBoton.size(); ++i)
        if (tipoBoton == QStringLiteral("BOTON%1").arg(i))
            return icons.iconBoton.at(i - 1);
    return {};
}

// Null once draw() has chosen an animated face, although the tap area still holds its emptied
// icon.
IconItem *ResourceButtonFace::img() const { return m_imgOut ? nullptr : m_buttonContainer->icon(); }

// draw() tests both parts before it uses them, because an earlier draw may have removed them here.
void ResourceButtonFace::takeOutAnimation()
{
    delete m_swfClick.data();
    delete m_swf.data();
}

void ResourceButtonFace::draw(Resource *resource, double x, double y, double width, double height)
{
    m_realButtonWidth = m_realButtonHeight = iconSide(width, height);
    m_buttonContainer->setPos(x, y);
    m_buttonContainer->setSize(width, height);
    m_buttonContainer->setIconSide(m_realButtonWidth);
    // Without a resource the tap area is still placed and sized, so the button can be pressed but
    // gets no new picture.
    if (!resource) {
        takeOutAnimation();
        return;
    }
    SettingsElement settings = resource->bounds();
    if (settings.value(QLatin1String("tipoBoton")).isEmpty()) {
        settings.setValue(QStringLiteral("tipoBoton"), DEFAULT);
        // The default is written back to the resource, so later readers of its bounds find a
        // button kind as well.
        resource->setBounds(settings);
    }
    const QString kind = settings.value(QLatin1String("tipoBoton"));
    if (kind == DEFAULT || resource->transparent() == 1) {
        takeOutAnimation();
        m_imgSource = typePicture(m_icons, resource->type());
        IconItem *picture = m_buttonContainer->icon();
        // A transparent button is made invisible by opacity, not hidden, and this wins over an
        // animated kind.
        if (resource->transparent() == 1)
            picture->setOpacity(0);
        picture->setSource(m_imgSource);
        return;
    }
    // an animated face: the picture is taken out
    m_imgOut = true;
    m_buttonContainer->icon()->setSource({});
    m_buttonContainer->icon()->hide();
    const QString movie = animation(m_icons, kind);
    if (movie.isEmpty())
        qCDebug(lcResourceButtonFace) << "no icon for button kind" << kind;
    if (m_swf) {
        m_swf->setSide(m_realButtonWidth);
        // Centred in the button: at a width of 100 and a side of 45 the animation starts at 27.5.
        m_swf->setPos((width - m_realButtonWidth) / 2, (height - m_realButtonHeight) / 2);
        m_swf->setSource(movie);
    }
    if (auto *click = static_cast<SwfClick *>(m_swfClick.data())) {
        click->setSide(m_realButtonWidth);
        click->setPos((width - m_realButtonWidth) / 2, (height - m_realButtonHeight) / 2);
    }
}

void ResourceButtonFace::release()
{
    if (m_swf) {
        m_swf->setSource({});
        takeOutAnimation();
    }
    // An animated face had its still picture emptied in draw() already.
    if (!m_imgOut)
        m_buttonContainer->icon()->setSource({});
}

void ResourceButtonFace::relayPressesFrom(QGraphicsObject *source)
{
    // The source is also the context of the connection, so Qt drops it when the source is
    // destroyed and the captured pointer is not used after that.
    connect(this, &ResourceButtonFace::pressed, source, [source](QGraphicsSceneMouseEvent *event) {
        PageComponent::relayPress(source, ItemSelectEvent::ITEM_MOUSE_DOWN, event->scenePos());
    });
    connect(this, &ResourceButtonFace::released, source, [source](QGraphicsSceneMouseEvent *event) {
        PageComponent::relayPress(source, ItemSelectEvent::ITEM_MOUSE_UP, event->scenePos());
    });
}
