#pragma once

#include <string>

#include "engine/ui/Widget.h"

// The kind of a stock tool.
enum ToolType { ToolRefresh = 1, ToolRemove = 2 };

// A short floating message: a line of text, or a tool picture with a count, shown at the centre
// of the screen over the running scene. It rises, fades and removes itself; nobody keeps it.
class ToastNode : public mf::ui::Widget {
public:
    static ToastNode* create();
    bool init() override;

    // A text toast: rises 100 while it fades out over 1 s.
    static ToastNode* ShowToast(const std::string& text);
    // A tool reward toast ("x" and the count): rises 100 and grows to 1.5 in 1 s, then fades
    // out in 0.3 s.
    static ToastNode* ShowTool(ToolType tool, int count);

    void addToast(const std::string& text);
    void addToolNode(ToolType tool, int count);

    // The picture of a tool ("" for an unknown kind).
    static std::string toolPicture(ToolType tool);

    const char* typeName() const override { return "ToastNode"; }
};
