#pragma once

#include <QString>
#include <QWidget>

class BitmapImage;
class QFrame;
class QLabel;

// The shape the chooser's buttons share: a face picture under a row of two
// labels. The states "up", "down" and "disabled" each pick a face. The
// "disabled" state comes from `enable` when the button is first shown; the
// widget's enabled flag stops presses, and while it is off the button wears
// the "disabled" face and dimmed captions whatever its state.
class ShareButton : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString texto READ texto WRITE setTexto NOTIFY textoChanged)
public:
    QString texto() const { return m_texto; }
    void setTexto(const QString &texto);
    // the second label of the row (a mark or a short hint)
    void setDetalle(const QString &text);

    bool enable = true;

    QString currentState() const { return m_state; }
    void setCurrentState(const QString &state);
    QString faceSource() const;

    QSize sizeHint() const override { return {240, 56}; }

signals:
    void textoChanged();
    void clicked();

protected:
    ShareButton(const QString &up, const QString &down, const QString &disabled, bool tracksPointer, QWidget *parent);
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    QString m_up, m_down, m_disabled;
    bool m_tracksPointer;
    bool m_created = false;
    bool m_pressed = false;
    QString m_state = QStringLiteral("up");
    QString m_texto;
    BitmapImage *m_face;
    QWidget *m_row;
    QLabel *m_label;
    QLabel *m_detail;
    QFrame *m_focusFrame;
};
