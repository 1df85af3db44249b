#pragma once

#include <QWidget>

class QHBoxLayout;

namespace themes::DumoSelkoClientes {

class TopBar;

// The action bar: the top-bar graphic as its border, no background of its own,
// navigation, title and action content laid over it.
class CustomActionBarSkin : public QWidget {
    Q_OBJECT
public:
    explicit CustomActionBarSkin(QWidget *parent = nullptr);

    QHBoxLayout *contentLayout() const { return m_content; }
    TopBar *borderGraphic() const { return m_border; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    TopBar *m_border;
    QHBoxLayout *m_content;
};

} // namespace themes::DumoSelkoClientes
