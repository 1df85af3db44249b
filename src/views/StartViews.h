#pragma once

#include <QRgb>
#include <QString>

class QWidget;

// Registers the start views and the home view with the navigator by their system names.
void registerStartViews();

// The first view for an access type.
QString firstViewFor(const QString &tipoAcceso);

// What a start view shows when the product folder cannot be made.
inline const QString MEMORY_ERROR = QStringLiteral("Memory Error. Reboot!");

// The first showing of a start view: full screen away from the desktop and
// the product folder made when it is missing. The product folder's path, or
// an empty text (logged) when the folder cannot be made.
[[nodiscard]] QString activateStartView();

// The theme's title logo for the action bar, in the current size class; null
// when the theme has none.
QWidget *newTitleLogo(QWidget *parent);

// Sets the colour of a label's text through its palette (a style sheet would
// bring the style sheet machinery into the start).
void setTextColour(QWidget *label, QRgb colour);
