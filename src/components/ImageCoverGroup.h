#pragma once

#include "components/GraphicsBitmap.h"
#include "components/PageComponent.h"

#include <QPointer>

// The page picture of a page slot. Each of its layout states "horizontal"
// (the state it starts in) and "vertical" puts its own picture of
// imageSource first in the inner group. After every layout pass it dispatches
// the bubbling plain event "coverCreationComplete", whether the picture loaded
// or not; a picture decoded ahead that is still on its way is waited for.
class ImageCoverGroup : public PageComponent {
    Q_OBJECT
public:
    static inline const QString COVER_CREATION_COMPLETE = QStringLiteral("coverCreationComplete");
    static inline const QString STATE_HORIZONTAL = QStringLiteral("horizontal");
    static inline const QString STATE_VERTICAL = QStringLiteral("vertical");

    explicit ImageCoverGroup(QGraphicsItem *parent = nullptr);

    QString imageSource;

    QString currentState() const { return m_state; }
    void setCurrentState(const QString &state);
    // the picture the current state shows
    GraphicsBitmap *picture() const { return m_picture; }

    // Asks for a layout pass; passes asked for in one turn of the event loop run once.
    void invalidateLayout();

protected:
    void creationComplete() override;
    void sizeChanged() override { invalidateLayout(); }

private:
    void layoutPass();

    PageComponent *m_inner;
    QPointer<GraphicsBitmap> m_picture;
    QString m_state = STATE_HORIZONTAL;
    bool m_pending = false;
    QMetaObject::Connection m_waitForPicture;
};
