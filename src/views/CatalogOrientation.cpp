/*
 * Works in two independent steps, an optional lock and then a turn chosen by comparing the stage
 * with the device.
 */
#include "views/CatalogOrientation.h"

#include "com/Catalog.h"
#include "platform/Stage.h"

void setCatalogOrientation(const Catalog *catalog, bool lockAspectRatio)
{
    using S = platform::Stage;
    S *stage = S::instance();
    if (!stage)
        return;
    if (lockAspectRatio)
        stage->setOrientationLock(catalog && catalog->orientation() == QLatin1String("H") ? S::ORIENTATION_LANDSCAPE
                                                                                          : S::ORIENTATION_PORTRAIT);
    const QString stageTurn = stage->stageTurn();
    const QString deviceTurn = stage->deviceTurn();
    // Left and right are mirrored between device and stage, so equal rotated values stand upside
    // down: both rotated left turns the stage right. Equal default or upside-down values already
    // match and stay.
    if (stageTurn == deviceTurn) {
        if (stageTurn == S::TURN_ROTATED_LEFT)
            stage->setStageTurn(S::TURN_ROTATED_RIGHT);
        else if (stageTurn == S::TURN_ROTATED_RIGHT)
            stage->setStageTurn(S::TURN_ROTATED_LEFT);
    } else if (deviceTurn == S::TURN_DEFAULT && stageTurn == S::TURN_UPSIDE_DOWN) {
        stage->setStageTurn(S::TURN_DEFAULT);
    } else if (deviceTurn == S::TURN_UPSIDE_DOWN && stageTurn == S::TURN_DEFAULT) {
        stage->setStageTurn(S::TURN_UPSIDE_DOWN);
    }
}
