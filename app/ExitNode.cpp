#include "app/ExitNode.h"

#include "engine/base/Director.h"
#include "engine/base/Singleton.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/platform/HostBridge.h"
#include "engine/ui/Widget.h"
#include "levelmap/HostMethods.h"
#include "progress/UserData.h"
#include "ui/MusicManager.h"

namespace {

// Loads a dialog's layout, sizes the dialog after its "bk" child and centres its anchor.
mf::Node* loadDialog(mf::Node* dialog, const char* file) {
    mf::Node* root = mf::LayoutLoader::createNode(file);
    dialog->addChild(root);
    if (mf::Node* bk = root->getChildByName("bk")) {
        dialog->setContentSize(bk->getContentSize());
    }
    dialog->setAnchorPoint(mf::Vec2(0.5f, 0.5f));
    return root;
}

// Sounds the press and runs `action` when the touch ends on the widget.
void onTap(mf::Node* root, const char* name, std::function<void()> action) {
    auto* w = dynamic_cast<mf::ui::Widget*>(root->findDescendant(name));
    if (w == nullptr) {
        return;
    }
    w->addTouchEventListener([action](mf::Ref*, mf::ui::TouchEventType type) {
        if (type == mf::ui::TouchEventType::BEGAN) {
            mf::Singleton<MusicManager>::getInstance()->PlayButton();
        } else if (type == mf::ui::TouchEventType::ENDED) {
            action();
        }
    });
}

}  // namespace

ExitNode* ExitNode::create() {
    return mf::createRef<ExitNode>();
}

bool ExitNode::init() {
    _root = loadDialog(this, "login/exit.csb");
    onTap(_root, "btn_no", [this] {
        if (getParent() != nullptr) {
            getParent()->setVisible(false);
        }
    });
    onTap(_root, "btn_yes", [] { mf::Director::getInstance()->end(); });
    return true;
}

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
