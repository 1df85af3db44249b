#include "platform/Stage.h"

namespace platform {

namespace {
std::unique_ptr<Stage> &slot()
{
    static std::unique_ptr<Stage> stage;
    return stage;
}
} // namespace

QString Stage::orientation() const
{
    const QSizeF s = stageSize();
    return s.width() > s.height() ? ORIENTATION_LANDSCAPE : ORIENTATION_PORTRAIT;
}

Stage *Stage::instance() { return slot().get(); }

void Stage::install(std::unique_ptr<Stage> stage) { slot() = std::move(stage); }

void StageFake::setFullScreen(bool on)
{
    if (fullScreen == on)
        return;
    fullScreen = on;
    emit fullScreenChanged(on);
}

void StageFake::turnTo(const QString &newTurn, const QSizeF &newSize)
{
    const QString before = turn;
    emit orientationChanging(before, newTurn);
    turn = newTurn;
    device = newTurn;
    size = newSize;
    emit resized();
    emit orientationChanged(before, newTurn);
}

bool StageFake::pressKey(DeviceKeyEvent::Key key)
{
    DeviceKeyEvent event(key);
    emit deviceKeyDown(&event);
    if (!event.isDefaultPrevented())
        keysToDefault << key;
    return event.isDefaultPrevented();
}

} // namespace platform
