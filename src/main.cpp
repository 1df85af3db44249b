#include "QZM.h"

#include <QApplication>

int main(int argc, char **argv)
{
    // the web views need a shared context before the application exists
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Qorvane"));
    QZM qzm;
    qzm.show();
    return app.exec();
}
