/*
 * Keeps the application's settings and the account password in one process-wide state, filled once
 * by cargar() and served from memory afterwards. The XML document in that state is what gets
 * saved: a setter changes the plain value and the document, then rewrite() stores the document as
 * a whole. cargar() therefore has to come before the getters and setters. The password stays out
 * of the document and goes to the platform's secret store, whose replies arrive later by signal.
 * Nothing here takes a lock, so the calls belong on one thread.
 */
#include "com/config/Configuracion.h"

#include "com/config/SettingsFile.h"
#include "com/util/XmlElement.h"
#include "platform/Folders.h"
#include "platform/SecretStore.h"
#include "qzm_build_settings.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QPointer>
#include <QRandomGenerator>
#include <QTimer>

Q_LOGGING_CATEGORY(lcConfiguracion, "com.config.Configuracion")

namespace {

const QString kFileName = QStringLiteral("config.xml");
const QString kTrue = QStringLiteral("true");
const QString kFalse = QStringLiteral("false");
const QString kDeviceIdAlphabet = QStringLiteral("abchefghjkmnpqrstuvwxyz0123456789ABCHEFGHJKMNPQRSTUVWXYZ");
constexpr int kDeviceIdLength = 60;

// The fields stand in the order of a list entry, because builtInServers() fills them by position.
struct BuiltInServer {
    QString label, server, port, web, app, enabled, seleccionado;
};

// Holds most settings twice: as elements of doc, which is what the file receives, and as plain
// values for the getters. A change has to reach both, or the file and the running program drift
// apart.
struct State {
    bool loaded = false;
    XmlElement doc;
    // Only the enabled servers; the document keeps the disabled ones as well.
    QList<ServerRecord> servers;
    QString terminal, pass, firmaServicio, tipoAcceso, deviceID;
    bool chkPass = false, sendStatistics = false, notShare = false;
    // Tells a password that is really empty from one that has not been read yet.
    bool passKnown = false;
    // Set while a read is under way, so that further requesters join it instead of starting
    // another.
    QPointer<platform::SecretReadReply> passRead;
    // the password given to the store by the last configurarDatos
    QPointer<platform::SecretWriteReply> passWrite;
    // Without a value until the store has answered the last write; then whether it kept the
    // password.
    std::optional<bool> passStored;
    Configuracion::PassStorage passStorage = Configuracion::PassStorage::SecretStore;
    QString pathAbsoluto, pathDescargas;
    std::optional<QString> builtInOverride;
};

// Made at the first call, so it does not depend on the order in which static objects are set up. A
// reset assigns to this same object, so references to it stay valid.
State &state()
{
    static State s;
    return s;
}

// Counts the resets of the state, so that a read started before a reset
// leaves the new state alone.
int s_generation = 0;

QString flag(bool b) { return b ? kTrue : kFalse; }

// Splits the list into entries at ';' and each entry into fields at '|'; the last two fields are
// optional. For example "A|s1|80|w1|x1;B|s2|81|w2|x2|false" gives A, enabled and selected because
// it is the first, and B, disabled and not selected.
QList<BuiltInServer> builtInServers()
{
    const QString list = state().builtInOverride.value_or(QString::fromUtf8(BuildSettings::servers));
    QList<BuiltInServer> out;
    for (const QString &entry : list.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList f = entry.split(QLatin1Char('|'));
        if (f.size() < 5) {
            qCWarning(lcConfiguracion) << "built-in server entry without its five fields ignored:" << entry;
            continue;
        }
        // First means the first entry accepted: after a skipped one the list is still empty, so
        // the next complete entry becomes the default selection.
        BuiltInServer s{f[0], f[1], f[2], f[3], f[4], kTrue, out.isEmpty() ? kTrue : kFalse};
        if (f.size() > 5)
            s.enabled = f[5];
        if (f.size() > 6)
            s.seleccionado = f[6];
        out.append(s);
    }
    return out;
}

// Draws each character from the system's random generator. bounded() stays below the alphabet's
// size, so the index is always in range.
QString newDeviceId()
{
    QString id;
    id.reserve(kDeviceIdLength);
    auto *rng = QRandomGenerator::system();
    for (int i = 0; i < kDeviceIdLength; ++i)
        id += kDeviceIdAlphabet.at(int(rng->bounded(quint32(kDeviceIdAlphabet.size()))));
    return id;
}

// The text of a config.xml made at first start, byte for byte.
QByteArray firstStartText(const QString &preloadUser)
{
    // The element names must match those that readValues() looks up. Values from outside go
    // through escapeAll; the device id consists of letters and digits and needs no escaping.
    const auto esc = &XmlElement::escapeAll;
    QString t = QStringLiteral("<config> ");
    t += QStringLiteral("<deviceID>") + newDeviceId() + QStringLiteral("</deviceID>");
    t += QStringLiteral("<endpoint></endpoint>");
    t += QStringLiteral("<terminal>") + esc(preloadUser) + QStringLiteral("</terminal>");
    t += QStringLiteral("<version>") + esc(QString::fromUtf8(BuildSettings::appVersion)) + QStringLiteral("</version>");
    // Empty flags read back as false, since only the text "true" counts as set.
    for (const char *empty : {"chkPass", "firmaServicio", "tipoAcceso", "sendStatistics", "notShare"})
        t += QStringLiteral("<%1></%1>").arg(QLatin1String(empty));
    t += QStringLiteral("<servers>");
    for (const BuiltInServer &s : builtInServers()) {
        // The seven values go into a single arg() call, which replaces the places in one pass.
        // With chained calls a label containing "%2" would be taken for a place and filled by the
        // next value.
        t += QStringLiteral(
                 "<server seleccionado='%1' enabled='%2' label='%3' server='%4' port='%5' web='%6' app='%7'/>")
                 .arg(esc(s.seleccionado), esc(s.enabled), esc(s.label), esc(s.server), esc(s.port), esc(s.web),
                      esc(s.app));
    }
    t += QStringLiteral("</servers></config>");
    return t.toUtf8();
}

// Carries the same attributes as the server line of the first-start text, so that a server merged
// in later reads back like one written at first start.
XmlElement builtInElement(const BuiltInServer &s)
{
    XmlElement e(QStringLiteral("server"));
    e.setAttribute(QStringLiteral("seleccionado"), s.seleccionado);
    e.setAttribute(QStringLiteral("enabled"), s.enabled);
    e.setAttribute(QStringLiteral("label"), s.label);
    e.setAttribute(QStringLiteral("server"), s.server);
    e.setAttribute(QStringLiteral("port"), s.port);
    e.setAttribute(QStringLiteral("web"), s.web);
    e.setAttribute(QStringLiteral("app"), s.app);
    return e;
}

// The file is replaced only by a text that reads back, so that a start never
// finds the file it wrote unreadable. A text equal to the file's (onDisk) is
// not written again.
void rewrite(const QByteArray &onDisk = QByteArray())
{
    // Only cargar() passes the text on disk. The setters call without it, so they write even when
    // nothing has changed.
    const QByteArray text = state().doc.toCompactXml();
    if (!onDisk.isEmpty() && text == onDisk)
        return;
    QString why;
    if (!XmlElement::parse(text, &why, XmlElement::Reading::Settings)) {
        qCWarning(lcConfiguracion) << "config.xml not rewritten: its text would not read back:" << why;
        return;
    }
    // A failure is logged and nothing more: the new values stay in force for this run, and the
    // document is offered to the file again at the next change.
    if (!writeSettingsFile(Configuracion::filePath(), text, &why))
        qCWarning(lcConfiguracion) << "config.xml could not be written:" << why;
}

// Returns the list of servers, made on demand. The reference points into the document's own
// children, so it may dangle once elements are added to or removed from the top level;
// mergeBuiltIn() takes it after its changes there.
XmlElement &serversElement()
{
    XmlElement &doc = state().doc;
    if (XmlElement *s = doc.child(QStringLiteral("servers")))
        return *s;
    return doc.appendChild(XmlElement(QStringLiteral("servers")));
}

// Parses config.xml into the document; an unreadable file is moved aside and,
// like a missing one, replaced by the first-start text (created is then true).
// The text read is left in *bytes.
void readOrCreate(const QString &path, const QString &preloadUser, bool *created, QByteArray *bytes)
{
    *created = false;
    if (QFile::exists(path)) {
        QString why;
        std::optional<XmlElement> doc;
        if (readSettingsFile(path, bytes, &why))
            doc = XmlElement::parse(*bytes, &why, XmlElement::Reading::Settings);
        // A well-formed file with another root is treated like an unreadable one: dropping the
        // parsed document leads into the branch that sets the file aside.
        if (doc && doc->name() != QLatin1String("config")) {
            doc.reset();
            why = QStringLiteral("root element is not config");
        }
        if (doc) {
            state().doc = std::move(*doc);
            return;
        }
        // Done before the new text is written to the same path, so that the old content survives
        // under the other name. If the move fails, the new file is written all the same.
        const bool moved = setAsideSettingsFile(path);
        qCWarning(lcConfiguracion).nospace()
            << "config.xml is unreadable (" << why << "), "
            << (moved ? "set aside as config.xml.bad" : "could not be set aside") << " and made anew";
    }
    *created = true;
    const QByteArray text = firstStartText(preloadUser);
    QString why;
    if (!writeSettingsFile(path, text, &why))
        qCWarning(lcConfiguracion) << "config.xml could not be written:" << why;
    // Parsed from memory and not from the file, so the run has its settings, device id included,
    // even if the write failed.
    if (auto doc = XmlElement::parse(text, &why, XmlElement::Reading::Settings))
        state().doc = std::move(*doc);
}

// Brings a file from an earlier start in line with the present program: adds a missing device id,
// takes the password out of it and matches its servers to the built-in list. It changes the
// document only; cargar() saves the result and reads the values from it.
void mergeBuiltIn()
{
    State &st = state();
    XmlElement &doc = st.doc;
    QList<XmlElement> &top = doc.children();

    // Only a missing element gets a new id. An existing one is never replaced, so the device keeps
    // its identity from start to start.
    if (!doc.child(QStringLiteral("deviceID"))) {
        XmlElement id(QStringLiteral("deviceID"));
        id.setText(newDeviceId());
        top.prepend(id);
    }

    for (int i = 0; i < top.size(); ++i) {
        if (top[i].name() == QLatin1String("pass")) {
            const QString legacy = top[i].text();
            if (!legacy.isEmpty()) {
                // With the password known from here on, loadPass() answers without asking the
                // store. chkPass is taken from the document below because readValues() has not run
                // yet.
                st.pass = legacy;
                st.passKnown = true;
                // the secret store keeps it only for an account that asked to be remembered
                if (doc.childText(QStringLiteral("chkPass")) == kTrue)
                    platform::SecretStore::instance().write(Configuracion::passwordEntry(), legacy);
                else
                    platform::SecretStore::instance().remove(Configuracion::passwordEntry());
            }
            // The element goes even when it is empty. The loop ends right after the removal, which
            // has shifted the indexes.
            top.removeAt(i);
            qCInfo(lcConfiguracion) << "stored password moved out of config.xml";
            break;
        }
    }

    const QList<BuiltInServer> builtIn = builtInServers();
    XmlElement &servers = serversElement();
    QStringList labels;
    for (const BuiltInServer &b : builtIn) {
        labels << b.label;
        // Points into the children of servers. An append may move them, so the pointer is used
        // only within this pass of the loop.
        XmlElement *match = nullptr;
        for (auto &s : servers.children())
            if (s.name() == QLatin1String("server") && s.attribute(QStringLiteral("label")) == b.label) {
                match = &s;
                break;
            }
        // A server new to the list comes in with the list's own flags, including its default
        // selection.
        if (!match) {
            servers.appendChild(builtInElement(b));
            continue;
        }
        // The built-in list wins for these attributes, but seleccionado is left alone so that the
        // user's choice survives. If the file has A selected on port 80 and the list now says 81,
        // A stays selected and moves to 81.
        match->setAttribute(QStringLiteral("enabled"), b.enabled);
        match->setAttribute(QStringLiteral("server"), b.server);
        match->setAttribute(QStringLiteral("port"), b.port);
        match->setAttribute(QStringLiteral("web"), b.web);
        match->setAttribute(QStringLiteral("app"), b.app);
    }
    // Servers whose label has left the list are dropped; children with another element name stay.
    servers.children().removeIf([&](const XmlElement &s) {
        return s.name() == QLatin1String("server") && !labels.contains(s.attribute(QStringLiteral("label")));
    });
}

ServerRecord recordOf(const XmlElement &s)
{
    ServerRecord r;
    r.label = s.attribute(QStringLiteral("label"));
    r.port = s.attribute(QStringLiteral("port"));
    r.server = s.attribute(QStringLiteral("server"));
    r.web = s.attribute(QStringLiteral("web"));
    r.seleccionado = s.attribute(QStringLiteral("seleccionado"));
    r.app = s.attribute(QStringLiteral("app"));
    // The end point is derived and not stored in the file. It has to be made before data, which
    // repeats it among the other values by position.
    r.endPoint = ServerRecord::makeEndPoint(r.server, r.port, r.web);
    r.data = {r.server, r.port, r.web, r.endPoint, r.seleccionado};
    return r;
}

// Copies the document into the plain values, so it has to run after the merge. The password is not
// among them.
void readValues()
{
    State &st = state();
    const XmlElement &doc = st.doc;
    st.servers.clear();
    if (const XmlElement *servers = doc.child(QStringLiteral("servers"))) {
        for (const XmlElement &s : servers->children()) {
            // A server without an enabled attribute is left out too, since the text must be
            // exactly "true".
            if (s.name() != QLatin1String("server") || s.attribute(QStringLiteral("enabled")) != kTrue)
                continue;
            st.servers.append(recordOf(s));
        }
    }
    st.terminal = doc.childText(QStringLiteral("terminal"));
    st.chkPass = doc.childText(QStringLiteral("chkPass")) == kTrue;
    st.firmaServicio = doc.childText(QStringLiteral("firmaServicio"));
    st.tipoAcceso = doc.childText(QStringLiteral("tipoAcceso"));
    st.deviceID = doc.childText(QStringLiteral("deviceID"));
    st.sendStatistics = doc.childText(QStringLiteral("sendStatistics")) == kTrue;
    st.notShare = doc.childText(QStringLiteral("notShare")) == kTrue;
}

} // namespace

QString Configuracion::filePath()
{
    return platform::Folders::instance().applicationStorage() + QLatin1Char('/') + kFileName;
}

// Reading, writing and removing share this key. With another one, passwords stored earlier would
// no longer be found.
QString Configuracion::passwordEntry() { return QStringLiteral("accountPassword"); }

void Configuracion::cargar(const QString &folder, const QString &preloadUser)
{
    State &st = state();
    // Only the first call counts: a later one with another folder or user is ignored until the
    // state is reset.
    if (st.loaded)
        return;
    st.loaded = true;
    // The folder serves these two paths alone; config.xml lives in the application storage. For
    // "/d" the downloads go to "/d/uploads".
    st.pathAbsoluto = folder;
    st.pathDescargas = folder + QStringLiteral("/uploads");

    bool created = false;
    QByteArray onDisk;
    readOrCreate(filePath(), preloadUser, &created, &onDisk);
    // A file just made already contains the built-in servers and a device id, so merging is for
    // files that were read. The text read is passed on so that an unchanged document is not
    // written again.
    if (!created) {
        mergeBuiltIn();
        rewrite(onDisk);
    }
    readValues();
    qCDebug(lcConfiguracion) << "loaded" << st.servers.size() << "servers";
}

QList<ServerRecord> Configuracion::getServers() { return state().servers; }

// Looks among the enabled servers only and returns the first one marked, so a disabled server is
// never the selected one, whatever the file says.
std::optional<ServerRecord> Configuracion::getServerSeleccionado()
{
    for (const ServerRecord &r : state().servers)
        if (r.seleccionado == kTrue)
            return r;
    return std::nullopt;
}

std::optional<ServerRecord> Configuracion::getServerEspecifico(const QString &label)
{
    for (const ServerRecord &r : state().servers)
        if (r.label == label)
            return r;
    return std::nullopt;
}

QString Configuracion::getTerminal() { return state().terminal; }
// Empty until the password is known; isPassKnown() tells the two cases apart.
QString Configuracion::getPass() { return state().pass; }
bool Configuracion::isPassKnown() { return state().passKnown; }

// Hands done the answer to whether the password is known; the text itself comes from getPass(). If
// context is destroyed first, done is not called.
void Configuracion::loadPass(QObject *context, std::function<void(bool)> done)
{
    State &st = state();
    if (st.passKnown) {
        // Deferred to the event loop, so that done does not run inside this call even though the
        // answer is at hand.
        QTimer::singleShot(0, context, [done = std::move(done)] { done(true); });
        return;
    }
    if (!st.passRead) {
        platform::SecretReadReply *reply = platform::SecretStore::instance().read(passwordEntry());
        st.passRead = reply;
        // connected first, so that the state is set before any requester hears the answer
        QObject::connect(reply, &platform::SecretReadReply::finished, reply, [reply, generation = s_generation] {
            // The reply belongs to a state that has since been reset and must not touch the new
            // one.
            if (generation != s_generation)
                return;
            State &st = state();
            // Cleared on failure as well, so that a later loadPass() starts a new read.
            st.passRead = nullptr;
            if (reply->status() != platform::SecretReadReply::Status::Found) {
                qCWarning(lcConfiguracion)
                    << "the stored password could not be read:"
                    << (reply->status() == platform::SecretReadReply::Status::NotFound ? QStringLiteral("no entry")
                                                                                       : reply->errorString());
                return;
            }
            if (st.passKnown)
                return; // a sign-in of this run set it meanwhile
            st.pass = reply->value();
            st.passKnown = true;
        });
    }
    // Asks the state and not the reply: when the read fails but a sign-in has set the password
    // meanwhile, the answer is still true.
    QObject::connect(
        st.passRead.data(), &platform::SecretReadReply::finished, context,
        [done = std::move(done)] { done(state().passKnown); }, Qt::SingleShotConnection);
}
// Reports whether the last sign-in's password was kept. While the write runs, done waits for it;
// after that it gets the recorded result from the event loop. If no write was started, because the
// password was not to be remembered or is for this run only, done is never called.
void Configuracion::onPassStored(QObject *context, std::function<void(bool)> done)
{
    State &st = state();
    if (st.passWrite) {
        // The result is read from the state when the reply finishes. If a newer sign-in has
        // replaced this write and has no result yet, the answer is false.
        QObject::connect(
            st.passWrite.data(), &platform::SecretWriteReply::finished, context,
            [done = std::move(done)] { done(state().passStored.value_or(false)); }, Qt::SingleShotConnection);
        return;
    }
    if (st.passStored)
        QTimer::singleShot(0, context, [done = std::move(done), stored = *st.passStored] { done(stored); });
}

Configuracion::PassStorage Configuracion::getPassStorage() { return state().passStorage; }

bool Configuracion::getChkPass() { return state().chkPass; }
QString Configuracion::getFirmaServicio() { return state().firmaServicio; }
QString Configuracion::getTipoAcceso() { return state().tipoAcceso; }
QString Configuracion::getDeviceID() { return state().deviceID; }
bool Configuracion::getSendStatistics() { return state().sendStatistics; }
bool Configuracion::getNotShare() { return state().notShare; }
QString Configuracion::getPathAbsoluto() { return state().pathAbsoluto; }
QString Configuracion::getPathDescargas() { return state().pathDescargas; }

// Server "s1", port "80" and web "w1" give "s1:80/w1". Without a selected server the path is
// empty.
QString Configuracion::getServerPath()
{
    const auto sel = getServerSeleccionado();
    if (!sel)
        return QString();
    return sel->server + QLatin1Char(':') + sel->port + QLatin1Char('/') + sel->web;
}

// Takes over the data of a sign-in in three places: the plain values, the secret store and the
// document. The password reaches the first two at most and is never put in the document.
void Configuracion::configurarDatos(const QString &user, const ServerRecord &server, const QString &password,
                                    bool remember, const QString &accessType, bool statistics, bool notShare,
                                    PassStorage storage)
{
    State &st = state();
    st.terminal = user;
    st.chkPass = remember;
    st.tipoAcceso = accessType;
    st.sendStatistics = statistics;
    st.notShare = notShare;
    st.pass = password;
    // Known at once, without waiting for the store. A read still under way sees this and leaves
    // the newer password in place.
    st.passKnown = true;
    // Lets go of an earlier write, so that its late answer is not taken for the result of this
    // one.
    st.passWrite = nullptr;
    st.passStored.reset();
    st.passStorage = storage;
    // Neither writes nor removes: an entry already in the store stays there, and this password
    // lives in memory only. chkPass still records what the user asked for.
    if (storage == PassStorage::RunOnly) {
        // nothing to do
    } else if (remember) {
        platform::SecretWriteReply *reply = platform::SecretStore::instance().write(passwordEntry(), password);
        st.passWrite = reply;
        // connected first, so that the state is set before any requester hears the answer
        QObject::connect(reply, &platform::SecretWriteReply::finished, reply, [reply, generation = s_generation] {
            // Drops two kinds of late answer: from before a reset, and from a write that a newer
            // sign-in has replaced.
            if (generation != s_generation || state().passWrite != reply)
                return;
            state().passWrite = nullptr;
            state().passStored = reply->isStored();
            if (!reply->isStored())
                qCWarning(lcConfiguracion) << "the account password could not be kept:" << reply->errorString();
        });
    } else {
        // An account that is not to be remembered also loses the entry left by an earlier sign-in.
        platform::SecretStore::instance().remove(passwordEntry());
    }

    XmlElement &doc = st.doc;
    doc.setChildText(QStringLiteral("terminal"), user);
    doc.setChildText(QStringLiteral("chkPass"), flag(remember));
    doc.setChildText(QStringLiteral("tipoAcceso"), accessType);
    doc.setChildText(QStringLiteral("sendStatistics"), flag(statistics));
    doc.setChildText(QStringLiteral("notShare"), flag(notShare));
    // The flag is set anew on every server, which clears the former choice in the same pass.
    // Servers are compared as records with sameServer(), not by label alone.
    for (XmlElement &s : serversElement().children()) {
        if (s.name() == QLatin1String("server"))
            s.setAttribute(QStringLiteral("seleccionado"), flag(recordOf(s).sameServer(server)));
    }
    rewrite();
    // The list in memory gets the same choice, so getServerSeleccionado() is right without reading
    // the document again.
    for (ServerRecord &r : st.servers)
        r.seleccionado = flag(r.sameServer(server));
}

void Configuracion::setFirmaServicio(const QString &signature)
{
    state().firmaServicio = signature;
    state().doc.setChildText(QStringLiteral("firmaServicio"), signature);
    rewrite();
}

void Configuracion::setSendStatistics(const QString &value)
{
    // The argument uses "1" for yes, while the file uses "true"; passing "true" here would switch
    // the setting off.
    state().sendStatistics = value == QLatin1String("1");
    state().doc.setChildText(QStringLiteral("sendStatistics"), flag(state().sendStatistics));
    rewrite();
}

void Configuracion::setNotShare(const QString &value)
{
    // Same convention as setSendStatistics(): only "1" counts as yes.
    state().notShare = value == QLatin1String("1");
    state().doc.setChildText(QStringLiteral("notShare"), flag(state().notShare));
    rewrite();
}

// Forgets the user, the password, the remember flag and the signature. The device id, the access
// type, the statistics flag and the sharing flag stay, as they are not touched here.
void Configuracion::resetAccountData()
{
    State &st = state();
    st.terminal.clear();
    st.pass.clear();
    // The empty password counts as known. loadPass() then answers without reading the store, and a
    // read still under way cannot bring the old password back.
    st.passKnown = true;
    st.chkPass = false;
    st.firmaServicio.clear();
    platform::SecretStore::instance().remove(passwordEntry());

    XmlElement &doc = st.doc;
    doc.setChildText(QStringLiteral("terminal"), QString());
    doc.setChildText(QStringLiteral("chkPass"), kFalse);
    doc.setChildText(QStringLiteral("firmaServicio"), QString());
    // In the document the selection goes back to the defaults of the built-in list, matched by
    // label.
    const QList<BuiltInServer> builtIn = builtInServers();
    for (XmlElement &s : serversElement().children()) {
        for (const BuiltInServer &b : builtIn)
            if (s.name() == QLatin1String("server") && s.attribute(QStringLiteral("label")) == b.label)
                s.setAttribute(QStringLiteral("seleccionado"), b.seleccionado);
    }
    rewrite();
}

void Configuracion::resetForTests()
{
    // Replies still under way carry the old number and are ignored when they arrive.
    ++s_generation;
    // The override of the built-in servers goes too, so a test has to set it after the reset and
    // before cargar().
    state() = State();
}

void Configuracion::setBuiltInServersForTests(const QString &list) { state().builtInOverride = list; }
