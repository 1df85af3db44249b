// Times writing an index of 10,000 catalogs and a content batch of 50,000
// rows through DataBaseHelper, beside the sqlite3 command-line tool importing
// the same rows into the same tables in one transaction.
#include "com/databases/sqlite/DataBaseHelper.h"
#include "platform/Folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

namespace {

constexpr int kCatalogs = 10000;
constexpr int kContents = 50000;
const QString kUser = QStringLiteral("bench");
const QString kServer = QStringLiteral("LOCAL");

QString headerRow(int i)
{
    return QStringLiteral("<row IDUNIVOCO=\"CAT-%1\" IDSCHEDULER=\"%1\" CATALOG_ID=\"%2\" APP=\"CATALOGOMULTIMEDIA\" "
                          "ESVENTANA=\"-1\" TEXTO6=\"Catalog %1\" TEXTO7=\"Spring collection, %1\" TEXTO8=\"H\" "
                          "FILENAME=\"200_cover%1.jpg\" PATHCONTENT=\"imgTmp/200_cover%1.jpg\" "
                          "ACTUALIZADO_CATALOG=\"2024%1\" CATALOG_SETTINGS=\"%3Csettings%20tipoCatalogo%3D%22QZM%22%2F%3E\"/>")
        .arg(i)
        .arg(i + 500000);
}

QString contentRow(int i, int scheduler)
{
    return QStringLiteral("<row IDUNIVOCO=\"R-%1\" IDSCHEDULER=\"%2\" IDCONTENT=\"%1\" IDRESOURCE=\"3\" ESVENTANA=\"%3\" "
                          "TEXTO4=\"%4\" TEXTO5=\"Resource %1\" TIPOCONTENIDO=\"IMAGE\" FILENAME=\"res_%1.jpg\" "
                          "PATHCONTENT=\"uploads/res_%1.jpg\" POSX=\"120\" POSY=\"340\" WIDTH=\"200\" HEIGHT=\"150\" "
                          "SETTINGS=\"%3Csettings%20showMode%3D%22LAYOUT%22%2F%3E\"/>")
        .arg(i)
        .arg(scheduler)
        .arg(i / 20)
        .arg(i % 20);
}

IndexItemList indexItems()
{
    IndexItemList items;
    items.reserve(kCatalogs);
    for (int i = 1; i <= kCatalogs; ++i) {
        IndexItem item;
        item.idscheduler = QString::number(i);
        item.idunivoco = QStringLiteral("CAT-%1").arg(i);
        item.catalogid = QString::number(i + 500000);
        item.firmacatalogo = QStringLiteral("2024%1").arg(i);
        item.row = headerRow(i);
        items << item;
    }
    return items;
}

RowItemList contentItems()
{
    RowItemList items;
    items.reserve(kContents);
    for (int i = 1; i <= kContents; ++i) {
        RowItem item;
        item.pub_fechaini = QStringLiteral("2009-01-01");
        item.pub_fechafin = QStringLiteral("2100-01-01");
        item.pub_horafin = 86399000;
        item.horafin = 86399000;
        item.pub_tiemporepeticion = 86300;
        item.idunivoco = QStringLiteral("R-%1").arg(i);
        item.filename = QStringLiteral("res_%1.jpg").arg(i);
        item.actualizado = QStringLiteral("20240101");
        item.row = contentRow(i, 4711);
        item.idscheduler = QStringLiteral("4711");
        item.nombre = QStringLiteral("Resource %1").arg(i);
        item.app = QStringLiteral("CATALOGOMULTIMEDIA");
        item.tiempo_exposicion = QString::number(i / 20);
        items << item;
    }
    return items;
}

QString csv(const QString &value)
{
    QString quoted = value;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// The same rows as the helper writes them, every column in table order.
bool writeCsv(const QString &indexPath, const QString &contentsPath, const IndexItemList &catalogs,
              const RowItemList &contents)
{
    QFile indexFile(indexPath), contentsFile(contentsPath);
    if (!indexFile.open(QIODevice::WriteOnly) || !contentsFile.open(QIODevice::WriteOnly))
        return false;
    QTextStream index(&indexFile), rows(&contentsFile);
    int id = 0;
    for (const IndexItem &c : catalogs) {
        index << ++id << ',' << csv(kUser) << ',' << csv(kServer) << ',' << c.idscheduler << ',' << csv(c.idunivoco)
              << ',' << c.catalogid << ',' << c.firmacatalogo << ',' << csv(c.row) << ",0,0,0,0,0\n";
    }
    id = 0;
    for (const RowItem &r : contents) {
        rows << ++id << ',' << csv(kUser) << ',' << csv(kServer) << ',' << csv(r.idunivoco) << ',' << r.idscheduler
             << ",0," << csv(r.pub_fechaini) << ',' << csv(r.pub_fechafin) << ',' << r.pub_horaini << ','
             << r.pub_horafin << ',' << r.pub_horaini1 << ',' << r.pub_horafin1 << ",,," << r.pub_tiemporepeticion
             << ',' << r.pub_trcomercial << ',' << r.horaini << ',' << r.horafin << ',' << csv(r.filename) << ','
             << int(r.descargado) << ',' << int(r.esventana) << ',' << csv(r.actualizado) << ',' << csv(r.nombre)
             << ',' << csv(r.app) << ',' << csv(r.tiempo_exposicion) << ',' << csv(r.row) << '\n';
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    platform::Folders::install(std::make_unique<platform::FoldersFake>(dir.path()));
    const QString documents = platform::Folders::instance().documents();
    QDir(documents).mkpath(QStringLiteral("Qorvane"));

    const IndexItemList catalogs = indexItems();
    const RowItemList contents = contentItems();

    qint64 ours = 0;
    {
        DataBaseHelper db(kUser, kServer);
        int failures = 0;
        QObject::connect(&db, &DataBaseHelper::error, &db, [&failures] { ++failures; });
        db.initDataBase();
        // An empty file with the schema serves the command-line tool.
        if (!QFile::copy(DataBaseHelper::databasePath(), dir.filePath(QStringLiteral("reference.sql"))))
            return 1;
        QElapsedTimer timer;
        timer.start();
        db.insertarNuevosCatalogosIndice(catalogs);
        db.insertarContenidos(contents);
        ours = timer.nsecsElapsed();
        db.closeConnection();
        if (failures) {
            std::fprintf(stderr, "DataBaseHelper reported %d errors\n", failures);
            return 1;
        }
    }

    const QString indexCsv = dir.filePath(QStringLiteral("index.csv"));
    const QString contentsCsv = dir.filePath(QStringLiteral("contents.csv"));
    if (!writeCsv(indexCsv, contentsCsv, catalogs, contents))
        return 1;
    QProcess cli;
    cli.setProgram(QStringLiteral("sqlite3"));
    cli.setArguments({dir.filePath(QStringLiteral("reference.sql")), QStringLiteral("BEGIN"),
                      QStringLiteral(".import --csv %1 tbl_qor_catalogIndex").arg(indexCsv),
                      QStringLiteral(".import --csv %1 tbl_qor_contents").arg(contentsCsv), QStringLiteral("COMMIT")});
    QElapsedTimer timer;
    timer.start();
    cli.start();
    if (!cli.waitForFinished(600000) || cli.exitStatus() != QProcess::NormalExit || cli.exitCode() != 0) {
        std::fprintf(stderr, "sqlite3 failed: %s\n", cli.readAllStandardError().constData());
        return 1;
    }
    const qint64 reference = timer.nsecsElapsed();
    const QByteArray cliErrors = cli.readAllStandardError();
    if (!cliErrors.isEmpty()) {
        std::fprintf(stderr, "sqlite3: %s\n", cliErrors.constData());
        return 1;
    }

    for (const QString &file : {DataBaseHelper::databasePath(), dir.filePath(QStringLiteral("reference.sql"))}) {
        SqliteConnection check;
        SqliteStatement st;
        if (check.open(file))
            st = check.prepare(QStringLiteral("SELECT (SELECT COUNT(*) FROM tbl_qor_catalogIndex), "
                                              "(SELECT COUNT(*) FROM tbl_qor_contents)"));
        if (st.step() != SqliteStatement::Step::Row || st.columnValue(0).toInt() != kCatalogs
            || st.columnValue(1).toInt() != kContents) {
            std::fprintf(stderr, "%s does not hold every row\n", qPrintable(file));
            return 1;
        }
    }

    std::printf("rows: %d catalogs, %d content rows\n", kCatalogs, kContents);
    std::printf("DataBaseHelper: %.1f ms\n", ours / 1e6);
    std::printf("sqlite3 import: %.1f ms\n", reference / 1e6);
    std::printf("ratio: %.2f\n", double(ours) / double(reference));
    return 0;
}
