// The local catalog server: AMF queries and content files from a fixture folder.
#include "HttpServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

// Turns the command line into a running server. The options are parsed, the fixture is loaded and
// moved into the server, keep-alive and the faults are set on it, and only then does it listen.
// Bad options or a fixture that fails to load end the run with exit code 2, a failed listen with
// 1. After that the exit code is that of the event loop.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("catalog-server"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Local catalog server (listens on 127.0.0.1 only)"));
    parser.addHelpOption();
    const QCommandLineOption portOpt("port", "Port to listen on (0: any free port).", "N", "0");
    const QCommandLineOption fixturesOpt("fixtures", "Fixture folder.", "DIR");
    const QCommandLineOption webOpt("web", "Web application path segment.", "NAME", "JVT");
    const QCommandLineOption statsOpt("stats-out", "File the received statistics rows are appended to.", "FILE");
    const QCommandLineOption faultOpt("fault", "Fault to inject: match:kind:value:count (repeatable).", "SPEC");
    const QCommandLineOption keepAliveOpt("keep-alive",
                                          "Keep connections open after content files answered without a fault.");
    parser.addOptions({portOpt, fixturesOpt, webOpt, statsOpt, faultOpt, keepAliveOpt});
    parser.process(app);

    QTextStream err(stderr);
    if (!parser.isSet(fixturesOpt)) {
        err << "catalog-server: --fixtures DIR is required\n";
        return 2;
    }
    Fixture fixture;
    QString error;
    if (!fixture.load(parser.value(fixturesOpt), &error)) {
        err << "catalog-server: " << error << '\n';
        return 2;
    }
    HttpServer server(std::move(fixture), parser.value(webOpt), parser.value(statsOpt));
    server.setKeepAlive(parser.isSet(keepAliveOpt));
    for (const QString &spec : parser.values(faultOpt)) {
        const QStringList f = spec.split(u':');
        if (f.size() < 2 || !FaultTable::isKnownKind(f[1])) {
            err << "catalog-server: bad --fault " << spec << '\n';
            return 2;
        }
        // A missing value is read as 0 and a missing count as -1, so "x:KIND" gives {x, KIND, 0,
        // -1}.
        server.addFault({f[0], f[1], f.value(2).toLongLong(), f.size() > 3 ? f[3].toInt() : -1});
    }
    bool portOk = false;
    const uint port = parser.value(portOpt).toUInt(&portOk);
    // Checked before the cast to quint16, which would turn 65536 into 0, the value for any free
    // port.
    if (!portOk || port > 65535) {
        err << "catalog-server: bad --port\n";
        return 2;
    }
    if (!server.listen(quint16(port), &error)) {
        err << "catalog-server: " << error << '\n';
        return 1;
    }
    // The port is asked of the server because port 0 leaves the choice open until listening.
    // Qt::endl flushes, so a program reading through a pipe gets the line at once.
    QTextStream(stdout) << "LISTENING " << server.port() << Qt::endl;
    return app.exec();
}
