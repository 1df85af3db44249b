#pragma once

#include "components/share/ShareButton.h"

// A mode toggle of the share chooser; the chooser sets its state.
class ShareSelectButton : public ShareButton {
    Q_OBJECT
public:
    explicit ShareSelectButton(QWidget *parent = nullptr);
};
