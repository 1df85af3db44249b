#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QStackedWidget>
#include <QWidget>
#include <functional>

class ViewNavigator;

// A view held by the navigator.
class NavigatorView : public QWidget {
    Q_OBJECT
public:
    // Auto: destroyed when another view covers it and made anew when shown again.
    // Never: kept alive under the views pushed over it.
    enum class DestructionPolicy { Auto, Never };

    explicit NavigatorView(QWidget *parent = nullptr) : QWidget(parent) {}
    virtual DestructionPolicy destructionPolicy() const { return DestructionPolicy::Auto; }
    ViewNavigator *navigator() const;
    bool isActive() const { return m_active; }

signals:
    void viewActivate();
    void viewDeactivate();

protected:
    virtual void activate() {}
    virtual void deactivate() {}

private:
    friend class ViewNavigator;
    void setActive(bool active);
    bool m_active = false;
};

class ViewNavigator : public QStackedWidget {
    Q_OBJECT
public:
    using Factory = std::function<NavigatorView *()>;

    explicit ViewNavigator(QWidget *parent = nullptr);
    ~ViewNavigator() override;

    // Views known by their system names.
    static void registerView(const QString &name, Factory factory);
    static bool isRegistered(const QString &name);

    // nullptr for an unknown name
    NavigatorView *pushView(const QString &name);
    NavigatorView *pushView(const QString &name, Factory factory);
    void popView();
    void popToFirstView();

    NavigatorView *activeView() const;
    QString activeViewName() const;
    QStringList viewNames() const;
    int length() const { return int(m_stack.size()); }

signals:
    void viewChanged(const QString &name);

private:
    struct Entry {
        QString name;
        Factory factory;
        QPointer<NavigatorView> view;
    };
    void leaveTop();
    void showTop();
    static QHash<QString, Factory> &registry();

    QList<Entry> m_stack;
};
