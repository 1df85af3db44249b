/*
 * A 40 by 40 pixel spinner widget: its paint, show and hide events are overridden, and whether it
 * spins is read straight from its timer, with no separate flag.
 */
#pragma once

#include <QTimer>
#include <QWidget>

// A spinning busy indicator; it turns only while shown.
class BusyIndicator : public QWidget {
    Q_OBJECT
public:
    explicit BusyIndicator(QWidget *parent = nullptr);
    QSize sizeHint() const override { return {40, 40}; }
    bool isSpinning() const { return m_timer.isActive(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QTimer m_timer;
    int m_step = 0;
};
