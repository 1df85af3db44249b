/*
 * Turns the stored rows of a catalog into a tree of page items. loadResourceInfo copies the plain
 * columns of a row into fields but keeps its two encoded XML texts unread: the settings are
 * decoded by readSettings and applySettings, the further parameters by jvtParams, each at first
 * use. loadResources then follows the document's parent index downwards and makes the children,
 * which belong to their parent item. The scheduler id and the row must be set on an item before
 * its children are loaded, since both decide which rows match.
 */
#include "com/Resource.h"

#include "com/Catalog.h"
#include "com/util/RowText.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcResource, "com.Resource")

using namespace Qt::StringLiterals;

namespace {

// Compares the exact text, so "01" or " 1" is no layer and falls back to "0" in layers().
bool isLayer(const QString &v) { return v == "-2"_L1 || v == "-1"_L1 || v == "0"_L1 || v == "1"_L1 || v == "2"_L1; }

// A child row names its parent's id as text in ESVENTANA, whatever that id
// reads as.
bool isChildRow(const RowDocument::Row &row, const QString &idScheduler)
{
    if (row.value(RowDocument::IDSCHEDULER) != idScheduler)
        return false;
    // TEXTO5 is also the item's name; rows named for a thumbnail or a PDF document stand among the
    // others but do not become items.
    const QStringView name = row.value(RowDocument::TEXTO5);
    return name != "THUMBNAIL"_L1 && name != "PDFDOCUMENT"_L1;
}

// Settings texts are percent-encoded, so nearly always ASCII: kept as UTF-8
// they take half the room.
QByteArray compact(QStringView text)
{
    // Collects the bits of all characters, so one character from 0x80 up is enough to push the
    // result to 0x80 or more: "é" is 0xE9 and selects UTF-8. Below 0x80, Latin-1 and UTF-8 give
    // the same bytes, so fromUtf8 reads either form back correctly.
    char16_t all = 0;
    for (const QChar c : text)
        all |= c.unicode();
    return all < 0x80 ? text.toLatin1() : text.toUtf8();
}

} // namespace

Resource::Resource(QObject *parent) : QObject(parent) {}

Resource::~Resource() = default;

void Resource::setDisplayObject(QObject *component)
{
    if (m_displayObject == component)
        return;
    // Held by a QPointer: it turns null when the object is deleted, and no displayObjectChanged is
    // emitted for that.
    m_displayObject = component;
    emit displayObjectChanged();
}

SettingsElement Resource::jvtParams() const
{
    // Decodes at most once per loaded row, as the result stays in the mutable optional until
    // loadResourceInfo resets it.
    if (!m_jvtParams)
        m_jvtParams = SettingsElement::fromEncoded(QString::fromUtf8(m_jvtParamsEncoded));
    return *m_jvtParams;
}

void Resource::setJvtParams(const SettingsElement &params)
{
    // Going through jvtParams() decodes a text not yet read, so the comparison is with the row's
    // real value.
    if (jvtParams() == params)
        return;
    m_jvtParams = params;
    emit jvtParamsChanged();
}

// For "POPUP" with layer "1" and popUpLayer "7", capa first takes "7" and falls back to "0", while
// capaPopUp becomes "1".
std::pair<QString, QString> Resource::layers(const QString &showMode, const QString &layer, const QString &popUpLayer)
{
    const bool direct = showMode == SHOWMODE_LAYOUT || showMode == SHOWMODE_GROUPS;
    QString capa = direct ? layer : popUpLayer;
    QString capaPopUp = direct ? popUpLayer : layer;
    if (!isLayer(capa))
        capa = u"0"_s;
    if (!isLayer(capaPopUp))
        capaPopUp = u"0"_s;
    return {capa, capaPopUp};
}

bool Resource::isDroppedWithoutFile() const
{
    // A file name of blanks counts as none. loadResourceInfo also clears the name for an unusable
    // path, so such a picture is dropped too.
    return (m_type == "IMAGE"_L1 || m_type == "SWF"_L1) && m_fileName.trimmed().isEmpty();
}

bool Resource::isResourceRow(const RowDocument::Row &row, const QString &idScheduler)
{
    // The number test applies here but not in loadChildren, which matches parents by text and so
    // also follows an id that does not read as a positive number.
    return row.esVentana > 0 && isChildRow(row, idScheduler);
}

void Resource::loadResourceInfo(const RowDocument::Row &row)
{
    const QString path = row.text(RowDocument::PATHCONTENT);
    const QString local = RowText::productFilePath(path);
    // A blank path is an ordinary item without a file and passes silently; one with text for which
    // productFilePath gives nothing is logged.
    if (path.trimmed().isEmpty() || !local.isEmpty()) {
        setFileName(path);
        setPathContent(local.isEmpty() ? QString() : RowText::fileUrl(local));
    } else {
        qCWarning(lcResource) << "item" << row.text(RowDocument::IDCONTENT)
                              << "has an unusable file path; read as no file";
        setFileName(QString());
        setPathContent(QString());
    }
    setName(row.text(RowDocument::TEXTO5));
    setIdContent(row.text(RowDocument::IDCONTENT));
    setShowMode(row.text(RowDocument::TEXTO7));
    setType(row.text(RowDocument::TEXTO9));
    setUrl_mail(row.text(RowDocument::TEXTO8));
    setTiempoExposicion(row.esVentana);

    // A new item reads its settings when a settings field is first used,
    // which spares the catalog's build an XML reading per item; an item read
    // again takes them at once, notifying what changed.
    m_settingsEncoded = compact(row.value(RowDocument::TEXTO6));
    // Kept apart because setShowMode may change the field before the settings are read, and the
    // layers must follow the mode that came with the row.
    m_settingsShowMode = m_showMode;
    m_settingsPending = !m_loaded;
    if (m_loaded)
        applySettings();
    m_loaded = true;

    m_jvtParamsEncoded = compact(row.value(RowDocument::TEXTO10));
    // Drops the value decoded from the previous row, so the next jvtParams() reads the new text.
    m_jvtParams.reset();
    setOrden(RowText::readNumber(row.value(RowDocument::TEXTO4)));

    if (m_type == "SUBCAT"_L1) {
        // Built and let go: nothing shows a sub-catalog.
        Catalog sub;
        // For this type TEXTO8, read into url_mail above, carries a catalog id.
        sub.setIdCatalogo(m_url_mail);
        if (!sub.loadCatalogStructure(true))
            qCDebug(lcResource) << "sub-catalog" << m_url_mail << "not built";
    }
}

void Resource::readSettings() const
{
    if (!m_settings)
        m_settings = std::make_unique<SettingsFields>();
    if (!m_settingsPending)
        return;
    // Must be cleared before applySettings: the setters call readSettings themselves and would
    // otherwise recurse without end.
    m_settingsPending = false;
    // The fields take the values they were read with, unnoticed.
    auto *self = const_cast<Resource *>(this);
    const QSignalBlocker quiet(self);
    self->applySettings();
}

// Works through the setters, so on a repeated load a signal goes out just for the fields whose
// value differs.
void Resource::applySettings()
{
    const SettingsElement settings = SettingsElement::fromEncoded(QString::fromUtf8(m_settingsEncoded));
    setX(settings.number("x"_L1));
    setY(settings.number("y"_L1));
    setW(settings.number("width"_L1));
    setH(settings.number("height"_L1));
    setPopUpX(settings.number("popUpX"_L1));
    setPopUpY(settings.number("popUpY"_L1));
    setPopUpW(settings.number("popUpWidth"_L1));
    setPopUpH(settings.number("popUpHeight"_L1));
    setTransparent(settings.number("transparent"_L1));
    setAutoPlay(settings.number("autoPlay"_L1));
    setFlotante(settings.number("flotante"_L1));
    setCerrar(settings.number("cerrar"_L1));
    setFullScreen(settings.number("fullscreen"_L1));
    setCerrarAfuera(settings.number("cerrarAfuera"_L1));
    setMarco(settings.number("marco"_L1));
    setColumnsNumber(settings.number("colNumber"_L1));
    setRowsNumber(settings.number("rowNumber"_L1));
    setButtonGroup(settings.value("buttonGroup"_L1));
    setBotonCerrarAdentro(settings.value("cerrarAdentro"_L1));
    const auto [capa, capaPopUp] =
        layers(m_settingsShowMode, settings.value("layer"_L1), settings.value("popUpLayer"_L1));
    setCapa(capa);
    setCapaPopUp(capaPopUp);
    setBounds(settings);
    // The fields now hold the values, so the text is released.
    m_settingsEncoded = QByteArray();
}

void Resource::loadResources(const RowDocument &resourcesXML)
{
    QSet<QString> ancestors;
    loadChildren(resourcesXML, ancestors);
}

// The set holds the ids on the path from the starting item down to this one. With rows A > B > A,
// the inner A is still added under B, but its children are not read, which ends the recursion.
void Resource::loadChildren(const RowDocument &doc, QSet<QString> &ancestors)
{
    const QList<qsizetype> &children = doc.childrenOf(m_idContent);
    if (children.isEmpty())
        return;
    ancestors.insert(m_idContent);
    for (const qsizetype i : children) {
        const RowDocument::Row &row = doc.at(i);
        // childrenOf goes by the parent id alone; the scheduler id and the excepted names are
        // checked here.
        if (!isChildRow(row, m_idScheduler))
            continue;
        auto *child = new Resource(this);
        // Needed before the child's own loadChildren, which matches rows by it; the row reading
        // does not set it.
        child->setIdScheduler(m_idScheduler);
        child->loadResourceInfo(row);
        if (child->isDroppedWithoutFile()) {
            delete child;
            continue;
        }
        if (ancestors.contains(child->idContent())) {
            qCWarning(lcResource) << "item" << child->idContent()
                                  << "is its own ancestor; its children are not followed";
        } else {
            child->loadChildren(doc, ancestors);
        }
        m_resourcesArr.append(child);
    }
    // Taken out again so that the same id may appear in another branch without being taken for a
    // cycle.
    ancestors.remove(m_idContent);
}
