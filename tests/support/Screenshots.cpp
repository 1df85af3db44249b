/*
 * Saves test pictures as files: the widget overload grabs its widget and passes the image on to
 * the image overload, which creates the folder before writing.
 */
#include "support/Screenshots.h"

#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QWidget>

QString screenshotFolder() { return QStringLiteral(QZM_SCREENSHOT_DIR); }

bool saveScreenshot(const QImage &image, const QString &fileName)
{
    const QDir folder(screenshotFolder());
    return !image.isNull() && folder.mkpath(QStringLiteral(".")) && image.save(folder.filePath(fileName));
}

bool saveScreenshot(QWidget *widget, const QString &fileName)
{
    return widget && saveScreenshot(widget->grab().toImage(), fileName);
}
