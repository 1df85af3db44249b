/*
 * Checks the two path functions of SafePath: isSafeRelative accepts or refuses a relative name,
 * and resolve joins a name to a folder, with an empty string expected for a refusal. Qt Test runs
 * each _data function first, then the test of the same name once per row, which fetches its
 * columns by name. The last test calls resolve in sequence instead, so an answer kept from an
 * earlier call would show up as a wrong path.
 */
#include "com/util/SafePath.h"

#include <QDir>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

class TestSafePath : public QObject {
    Q_OBJECT
private slots:
    void rules_data();
    void rules();
    void resolveStaysInside_data();
    void resolveStaysInside();
    void foldersInTurn();
};

void TestSafePath::rules_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("safe");
    QTest::newRow("plain") << "cover.jpg" << true;
    QTest::newRow("nested") << "imgTmp/200_cover.jpg" << true;
    QTest::newRow("dots inside a name") << "a..b.jpg" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("parent") << "../etc/passwd" << false;
    QTest::newRow("parent in the middle") << "a/../../b" << false;
    QTest::newRow("absolute") << "/etc/passwd" << false;
    QTest::newRow("backslash") << "a\\b.jpg" << false;
    QTest::newRow("drive") << "C:/x.jpg" << false;
    QTest::newRow("address") << "http://host/x.jpg" << false;
    // The NUL is joined as a QChar because a QString made from a plain char literal would end at
    // it.
    QTest::newRow("NUL") << QString(QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b")) << false;
    QTest::newRow("segment of 255 bytes") << QString(255, u'a') << true;
    QTest::newRow("segment of 256 bytes") << QString(256, u'a') << false;
    QTest::newRow("long segment in a folder") << QStringLiteral("docs/") + QString(5000, u'a') << false;
    // Bytes, not characters: 128 two-byte letters are 256 bytes.
    QTest::newRow("segment of 256 UTF-8 bytes") << QString(128, QChar(0x00e9)) << false;
    QTest::newRow("segment of 254 UTF-8 bytes") << QString(127, QChar(0x00e9)) << true;
}

void TestSafePath::rules()
{
    QFETCH(QString, name);
    QFETCH(bool, safe);
    QCOMPARE(SafePath::isSafeRelative(name), safe);
}

void TestSafePath::resolveStaysInside_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("file") << "a.jpg"
                          << "/base/uploads/a.jpg";
    QTest::newRow("sub folder") << "temp/a.tmp"
                                << "/base/uploads/temp/a.tmp";
    QTest::newRow("double slash cleaned") << "temp//a.tmp"
                                          << "/base/uploads/temp/a.tmp";
    // A lone dot cleans to the base folder itself, which names no file.
    QTest::newRow("only a dot") << "."
                                << "";
    QTest::newRow("escape") << "../a.jpg"
                            << "";
    // Segments that pass, in a path longer than the file system takes.
    QString deep;
    // Twenty segments of 250 letters and a slash make 5020 characters; each segment is under 255
    // bytes, so only the total length can cause the refusal.
    for (int i = 0; i < 20; ++i)
        deep += QString(250, u'd') + u'/';
    QTest::newRow("path over 4095 bytes") << deep + "a.jpg"
                                          << "";
}

void TestSafePath::resolveStaysInside()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(SafePath::resolve(QStringLiteral("/base/uploads"), name), expected);
}

// Names resolved in turn in more folders than are remembered, and in a
// relative folder after the working folder changed.
void TestSafePath::foldersInTurn()
{
    // The fourth folder cleans to /f/e, so its expected result is /f/e/x.jpg; the last lies inside
    // the first.
    const QStringList folders{"/f/a", "/f/b", "/f/c/", "/f/d/../e", "/f/g", "/f/a/temp"};
    for (int round = 0; round < 3; ++round) {
        for (const QString &folder : folders)
            QCOMPARE(SafePath::resolve(folder, QStringLiteral("x.jpg")), QDir::cleanPath(folder) + "/x.jpg");
    }
    QTemporaryDir one, two;
    const QString start = QDir::currentPath();
    // Runs on a failed check too, and before the temporary folders are removed, since it is
    // declared after them.
    const auto back = qScopeGuard([&start] { QDir::setCurrent(start); });
    for (const QTemporaryDir *dir : {&one, &two}) {
        QVERIFY(QDir::setCurrent(dir->path()));
        // The same relative folder must follow the working folder; canonicalPath resolves symbolic
        // links in the temporary path.
        QCOMPARE(SafePath::resolve(QStringLiteral("uploads"), QStringLiteral("x.jpg")),
                 QDir(dir->path()).canonicalPath() + "/uploads/x.jpg");
    }
}

QTEST_GUILESS_MAIN(TestSafePath)
#include "tst_safepath.moc"
