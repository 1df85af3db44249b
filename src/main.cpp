#include "QZM.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Qorvane"));
    QZM qzm;
    qzm.show();
    return app.exec();
}
