#pragma once

#include <string>

#include "engine/layout/Timeline.h"
#include "engine/scene/Node.h"

namespace mf {

// Builds node trees and timelines from layout documents (docs/formats.md, "Layout
// document"). Bad input never stops the game: a missing or broken file gives one log line
// naming it and an empty node (or an empty timeline); an unknown kind gives a log line and a
// plain node in its place; a tree nested deeper than kMaxDepth is refused as broken.
//
// A file is read and parsed once, on its first load; later loads build a fresh tree (or
// timeline) from what was parsed, without touching the disk, so re-opening a dialog costs no
// read. A file that could not be used says so once and keeps giving the empty node.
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

    // Forgets every file read so far, so that the next load reads it again (for a file changed
    // on disk while the game runs). Changing the search paths does the same by itself.
    static void clearCache();

    LayoutLoader() = delete;
};

}  // namespace mf
