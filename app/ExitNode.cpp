/*
 * Builds the leave dialog from its layout and wires both buttons: no hides the parent node, yes
 * ends the director.
 */
#include "app/ExitNode.h"

#include "engine/director/Director.h"
#include "ui/DialogParts.h"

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
