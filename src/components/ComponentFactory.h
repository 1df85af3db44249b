#pragma once

#include <QString>
#include <functional>

class GroupButton;
class LinkResource;
class PageComponent;
class PopupResource;
class Resource;

// Makes the component of a resource by its type and the device kind
// (Public::DEVICE_OS), with the fields its creator sets; the caller places it.
// A kind whose component is not built yet gets a placeholder that draws its
// bounds and is named in the log.
class ComponentFactory {
public:
    using Maker = std::function<PageComponent *(Resource *resource)>;

    // Kinds that are no resource type.
    static inline const QString GROUP_BUTTON = QStringLiteral("GroupButton");
    static inline const QString POPUP_FRAME = QStringLiteral("PopupResource");
    static inline const QString LINK_BUTTON = QStringLiteral("LinkResource");

    // The component that shows the item in place or inside its popup or group
    // overlay; nullptr for a type that shows nothing, an unknown type, a
    // "PAGE_SLI" without slides, and "VIDEO" and "PDF" on an unknown device.
    static PageComponent *makeComponent(Resource *resource);
    // The group button of a "GROUPS" item, with its resource set.
    static GroupButton *makeGroupButton(Resource *resource);
    static PopupResource *makePopupResource(Resource *resource);
    static LinkResource *makeLinkResource(Resource *resource);

    // Replaces the maker of a type or of one of the kinds above; an empty
    // maker brings back the built-in one.
    static void setMaker(const QString &kind, Maker maker);
    static void resetMakers();
};
