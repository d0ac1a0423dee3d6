#include "ui/DialogParts.h"

#include "engine/base/Log.h"
#include "engine/base/Singleton.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/ui/Widget.h"
#include "ui/MusicManager.h"

mf::Node* loadDialog(mf::Node* dialog, const char* file) {
    mf::Node* root = mf::LayoutLoader::createNode(file);
    dialog->addChild(root);
    if (mf::Node* bk = root->getChildByName("bk")) {
        dialog->setContentSize(bk->getContentSize());
    }
    dialog->setAnchorPoint(mf::Vec2(0.5f, 0.5f));
    return root;
}

void onTap(mf::Node* root, const char* name, std::function<void()> action) {
    auto* w = dynamic_cast<mf::ui::Widget*>(root->findDescendant(name));
    if (w == nullptr) {
        mf::log("dialog button %s is missing", name);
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
