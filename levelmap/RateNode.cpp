/*
 * Builds the rating dialog and wires its two buttons; both close it by removing the parent node,
 * and the rate button then records the rating and calls the host.
 */
#include "levelmap/RateNode.h"

#include "engine/base/Singleton.h"
#include "engine/platform/HostBridge.h"
#include "progress/UserData.h"
#include "ui/DialogParts.h"
#include "ui/HostMethods.h"

RateNode* RateNode::create() {
    return mf::createRef<RateNode>();
}

bool RateNode::init() {
    _root = loadDialog(this, "map/rate.csb");
    onTap(_root, "btn_cancel", [this] {
        if (getParent() != nullptr) {
            getParent()->removeFromParentAndCleanup(true);
        }
    });
    onTap(_root, "btn_rate", [this] {
        // Removing the parent can drop the last other reference to this node, so this one keeps it
        // alive until the tap handler ends.
        mf::RefPtr<RateNode> keep(this);
        if (getParent() != nullptr) {
            getParent()->removeFromParentAndCleanup(true);
        }
        mf::Singleton<UserData>::getInstance()->SetRate(1);
        // A host without the method is fine: the gold is already given.
        mf::HostBridge::call(kHostActivityClass, "RateMe");
    });
    return true;
}
