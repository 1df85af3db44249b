#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

// Starts the local catalog server over a fixture folder on a free port and
// returns the port it listens on, or an empty text when it did not start.
// The caller sets the process's channels beforehand.
inline QString startCatalogServer(QProcess &server, const QString &fixture, const QStringList &extraArgs = {})
{
    server.start(QStringLiteral(QZM_BIN_DIR "/catalog-server"),
                 QStringList{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--fixtures"), fixture}
                     + extraArgs);
    QByteArray line;
    while (server.waitForReadyRead(20000)) {
        line += server.readAllStandardOutput();
        if (line.contains('\n'))
            break;
    }
    if (!line.startsWith("LISTENING "))
        return {};
    return QString::fromLatin1(line.mid(10).trimmed());
}
