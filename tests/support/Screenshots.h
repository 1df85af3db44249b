#pragma once

#include <QString>

class QImage;
class QWidget;

// Screenshots the tests write for a person to look at: all of them go to
// one folder, <build folder>/screenshots, made on first use.
QString screenshotFolder();
// Writes the picture there under fileName (e.g. "login-view.png").
[[nodiscard]] bool saveScreenshot(const QImage &image, const QString &fileName);
// Grabs the widget as it is drawn now and writes it there.
[[nodiscard]] bool saveScreenshot(QWidget *widget, const QString &fileName);
