#pragma once

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

class ModalVeil;

// A popup opened over its owner without a nested event loop. A modal popup
// lies on a veil that covers the owner and takes the owner's input while it
// is open. The popup never closes itself; its owner calls close().
class PopUpContainer : public QWidget {
    Q_OBJECT
public:
    explicit PopUpContainer(QWidget *parent = nullptr);
    ~PopUpContainer() override;

    // Shows the popup over owner, above everything the owner holds; the owner
    // keeps it (it is deleted with the owner) until close().
    void open(QWidget *owner, bool modal = true);
    // Hides the popup and takes it off its owner; it is deleted later.
    void close();
    bool isOpen() const { return m_open; }
    QWidget *owner() const { return m_owner; }

    // Centres the popup on its owner.
    void centerOnOwner();

    // "backgroundColor" ("#rrggbb") and "backgroundAlpha" ("0".."1") of the
    // popup's own background below its skin.
    void setStyle(const QString &name, const QString &value);
    QString getStyle(const QString &name) const;

    // Layout state: "SMALL" or "MEDIUM".
    QString currentState() const { return m_state; }
    void setCurrentState(const QString &state);

signals:
    void opened();
    void closed();

protected:
    friend class ModalVeil;
    virtual void applyState() {}
    void paintEvent(QPaintEvent *event) override;

private:
    QPointer<QWidget> m_owner;
    QPointer<ModalVeil> m_veil;
    QColor m_background = Qt::white;
    double m_backgroundAlpha = 0;
    QString m_state = QStringLiteral("SMALL");
    bool m_open = false;
};

// Covers the owner of a modal popup and swallows the input meant for the
// owner's other children while it lives.
class ModalVeil : public QWidget {
    Q_OBJECT
public:
    explicit ModalVeil(QWidget *owner, bool modal);
    ~ModalVeil() override;
    bool isModal() const { return m_modal; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool belongsToOwnerOnly(QObject *object) const;
    bool m_modal;
};
