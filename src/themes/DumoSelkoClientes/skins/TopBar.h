#pragma once

#include "themes/common/skins/SvgGraphic.h"

namespace themes::DumoSelkoClientes {

// The top-bar graphic, a vector picture of view box 15 x 43 stretched to the widget.
class TopBar : public SvgGraphic {
    Q_OBJECT
public:
    static inline const QString SOURCE = QStringLiteral(":/themes/DumoSelkoClientes/skins/TopBar.svg");
    static constexpr QSize VIEW_BOX{15, 43};

    explicit TopBar(QWidget *parent = nullptr) : SvgGraphic(SOURCE, VIEW_BOX, parent) {}
};

} // namespace themes::DumoSelkoClientes
