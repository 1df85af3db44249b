#pragma once

#include "com/initializer/ITheme.h"

#include <QList>
#include <QString>
#include <QWidget>

class BitmapImage;
class QVBoxLayout;

// The skin of the start views and the home view: the theme's background
// colours as a gradient, the theme's optional picture above it and the
// view's content group on top. "normal" and "disabled" look alike.
class ViewBackGroundStyle : public QWidget {
    Q_OBJECT
public:
    explicit ViewBackGroundStyle(QWidget *host);

    QWidget *background() const { return m_background; }
    // the group that receives the theme's picture
    QWidget *backgroun() const { return m_backgroun; }
    QWidget *contentGroup() const { return m_contentGroup; }
    // nullptr when the theme has no picture
    BitmapImage *picture() const { return m_picture; }
    const QList<ITheme::GradientEntry> &backgroundGradientEntries() const { return m_entries; }
    QString currentState() const { return isEnabled() ? QStringLiteral("normal") : QStringLiteral("disabled"); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class Gradient;
    QWidget *m_background;
    QWidget *m_backgroun;
    QVBoxLayout *m_pictureLayout;
    QWidget *m_contentGroup;
    BitmapImage *m_picture = nullptr;
    QList<ITheme::GradientEntry> m_entries;
};
