/*
 * Builds two kinds of top-level window, each with an action bar above a ViewNavigator, and a view
 * that records what happens to it. Bar and navigator are children of their window and are deleted
 * with it. ProbeView appends its make, activate, deactivate and gone lines to a list the caller
 * owns, so several views sharing one list show the order of calls between them.
 */
#include "support/NavigatorWindow.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

// Members are initialised in declaration order, so window exists before it becomes a parent, and
// bar before barButton.
NavigatorWindow::NavigatorWindow()
    : bar(new QWidget(&window)), barButton(new QPushButton(QStringLiteral("Bar"), bar)), nav(new ViewNavigator(&window))
{
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->addWidget(barButton);
    bar->setFixedHeight(40);
    // A child widget does not paint its Window colour unless this is on.
    bar->setAutoFillBackground(true);
    QPalette p = bar->palette();
    p.setColor(QPalette::Window, Qt::white);
    bar->setPalette(p);
    layout->addWidget(bar);
    layout->addWidget(nav, 1);
    nav->setActionBar(bar);
    window.resize(400, 300);
    window.show();
}

ViewNavigator *makePlayerWindow(std::unique_ptr<QWidget> &window)
{
    // A window already held here is deleted by the assignment, with its navigator.
    window = std::make_unique<QWidget>();
    window->resize(1024, 808);
    auto *bar = new QWidget(window.get());
    bar->setGeometry(0, 0, 1024, 40);
    bar->setLayout(new QHBoxLayout);
    auto *nav = new ViewNavigator(window.get());
    nav->setTransitionDuration(0);
    nav->setActionBar(bar);
    nav->setGeometry(0, 40, 1024, 768);
    window->show();
    return nav;
}

ProbeView::ProbeView(QString tag, QStringList *log, DestructionPolicy policy)
    : button(new QPushButton(QStringLiteral("in view"), this)), m_tag(std::move(tag)), m_log(log)
{
    setDestructionPolicy(policy);
    button->setGeometry(10, 10, 100, 30);
    if (m_log)
        m_log->append(QStringLiteral("make ") + m_tag);
}

ProbeView::~ProbeView()
{
    if (m_log)
        m_log->append(QStringLiteral("gone ") + m_tag);
}

bool ProbeView::backKeyPressed()
{
    ++backKeys;
    return takesBack;
}

bool ProbeView::menuKeyPressed()
{
    ++menuKeys;
    return takesMenu;
}

void ProbeView::activate()
{
    if (m_log)
        m_log->append(QStringLiteral("activate ") + m_tag);
    // The callback is taken out before it runs, so an activation it causes itself does not run it
    // again.
    if (auto f = std::exchange(onActivate, nullptr))
        f(this);
}

void ProbeView::deactivate()
{
    if (m_log)
        m_log->append(QStringLiteral("deactivate ") + m_tag);
}
