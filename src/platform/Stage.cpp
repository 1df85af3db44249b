/*
 * Keeps the one installed stage in a function-local static, and takes the orientation from the
 * stage's size, so a square stage counts as portrait.
 */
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

} // namespace platform
