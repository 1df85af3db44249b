#include "com/util/SafePath.h"

#include <QtTest>

class TestSafePath : public QObject {
    Q_OBJECT
private slots:
    void rules_data();
    void rules();
    void resolveStaysInside_data();
    void resolveStaysInside();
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
    QTest::newRow("NUL") << QString(QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b")) << false;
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
    QTest::newRow("file") << "a.jpg" << "/base/uploads/a.jpg";
    QTest::newRow("sub folder") << "temp/a.tmp" << "/base/uploads/temp/a.tmp";
    QTest::newRow("double slash cleaned") << "temp//a.tmp" << "/base/uploads/temp/a.tmp";
    QTest::newRow("only a dot") << "." << "";
    QTest::newRow("escape") << "../a.jpg" << "";
}

void TestSafePath::resolveStaysInside()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(SafePath::resolve(QStringLiteral("/base/uploads"), name), expected);
}

QTEST_GUILESS_MAIN(TestSafePath)
#include "tst_safepath.moc"
