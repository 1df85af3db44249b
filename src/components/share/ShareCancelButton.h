#pragma once

#include "components/share/ShareButton.h"

// The cancel button of the share chooser.
class ShareCancelButton : public ShareButton {
    Q_OBJECT
public:
    explicit ShareCancelButton(QWidget *parent = nullptr);
};
