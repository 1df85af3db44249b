#pragma once

#include "components/GroupButtonContainer.h"
#include "components/PageComponent.h"

#include <QPointer>
#include <optional>

class BubblingEvent;
class MultimediaGroup;
class Resource;
class ResourceButtonFace;

// The button of a "GROUPS" item. A tap (while the application-wide group
// gate Public::groupClicEnabled is open) records the click, shuts the gate
// and opens the item's media in a new overlay in layer capaPopUp of
// _refViewContainer; the gate opens again when the overlay is ready, or at
// once when nothing opens. Its face lies at the button rectangle.
//
// States: closed (no overlay), opening (overlay, not ready), open (ready),
// closing (out-tween under way) and, for the Android native video, video
// closing (media removed, waiting for the video's close report).
class GroupButton : public PageComponent {
    Q_OBJECT
public:
    static inline const QString CLOSE_GROUP_ASOCIATES_RESOURCES = QStringLiteral("closeGroupAsociatesResources");

    explicit GroupButton(QGraphicsItem *parent = nullptr);
    ~GroupButton() override;

    // Set by the page before the button is added to its layer.
    QPointer<Resource> resource;
    double buttonX = 0;
    double buttonY = 0;
    double buttonWidth = 0;
    double buttonHeight = 0;
    QPointer<MultimediaGroup> _refViewContainer;

    // Tween and fade lengths of the overlays are multiplied by this (tests lower it).
    double tweenTimeScale = 1.0;

    ResourceButtonFace *face() const { return m_face; }
    // the overlay of the latest opening
    GroupButtonContainer *groupContainer() const { return m_groupContainer; }
    bool multimediaReady() const { return m_multimediaReady; }
    bool animandoSalida() const { return m_animandoSalida; }
    // the out-tween of the latest opening, when it has one
    const std::optional<GroupTween> &animationOUTParams() const { return m_animationOUTParams; }
    double durationAnimationOUT() const { return m_durationAnimationOUT; }

    // The tap on the face.
    void img_clickHandler();
    // Opens the item's media; with an overlay there already, only opens the gate again.
    virtual void createAndOperResource() { createAndOperResource(true); }
    void createAndOperResource(bool groupAsociatesResources);
    // Closes the open overlay (with its out-tween unless animated is false);
    // nothing unless it is open and ready.
    bool offersRemove() const override { return true; }
    void remove(bool animated = true) override;

    // Works out the in- and out-tweens of an overlay of that type from the
    // item's settings, and sets the overlay's start values.
    void createAnimationINParams(GroupButtonContainer *container);
    void createAnimationOUTParams(GroupButtonContainer *container);

    // The foremost element at a stage point, passing over plain shapes; null when none.
    QGraphicsObject *getForemostObjectUnder(const QPointF &stagePoint) const;

    QRectF boundingRect() const override { return {buttonX, buttonY, buttonWidth, buttonHeight}; }

protected:
    void creationComplete() override;
    void removedFromParent() override;

private:
    PageComponent *makeMedia(GroupButtonContainer *container, const QVariantMap &rect, bool &animated);
    void mediaReady(bool groupAsociatesResources);
    void removeGroupMedia();
    void dropOverlay(GroupButtonContainer *container);
    void onVideoClosed();
    void onTouch(BubblingEvent &event);
    void listenToVideo(PageComponent *video);
    void unlistenVideo();

    ResourceButtonFace *m_face;
    QPointer<GroupButtonContainer> m_groupContainer;
    QPointer<PageComponent> m_video;
    bool m_multimediaReady = false;
    bool m_animandoSalida = false;
    std::optional<GroupTween> m_animationOUTParams;
    double m_durationAnimationOUT = 0;
};
