#pragma once

#include <string>

#include "engine/layout/Timeline.h"
#include "engine/scene/Node.h"

namespace mf {

// Builds node trees and timelines from layout documents (docs/formats.md, "Layout
// document"). Bad input never stops the game: a missing or broken file gives one log line
// naming it and an empty node (or an empty timeline); an unknown kind gives a log line and a
// plain node in its place; a tree nested deeper than kMaxDepth is refused as broken.
class LayoutLoader {
public:
    static constexpr int kMaxDepth = 64;

    // The root of the document's tree (autoreleased); never nullptr.
    static Node* createNode(const std::string& file);
    // The document's timeline (autoreleased), not yet running; never nullptr.
    static Timeline* createTimeline(const std::string& file);

    // The same from the text of a document; `source` names it in log lines.
    static Node* createNodeFromString(const std::string& json, const std::string& source);
    static Timeline* createTimelineFromString(const std::string& json, const std::string& source);

    LayoutLoader() = delete;
};

}  // namespace mf
