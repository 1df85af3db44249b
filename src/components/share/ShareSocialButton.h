#pragma once

#include "components/share/ShareButton.h"

// A channel button of the share chooser; a press shows it down until the
// pointer leaves or the press ends.
class ShareSocialButton : public ShareButton {
    Q_OBJECT
public:
    explicit ShareSocialButton(QWidget *parent = nullptr);
};
