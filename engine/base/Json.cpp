#include "engine/base/Json.h"

#include <rapidjson/error/en.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cmath>
#include <utility>
#include <vector>

namespace mf::json {

namespace {

// Why the parsed tree is refused (code none when it is not); walked without recursion.
ParseResult treeError(const rapidjson::Value& root, size_t maxDepth) {
    std::vector<std::pair<const rapidjson::Value*, size_t>> open{{&root, 1}};
    while (!open.empty()) {
        const auto [v, depth] = open.back();
        open.pop_back();
        if (v->IsDouble() && !std::isfinite(v->GetDouble())) {
            return {rapidjson::kParseErrorNumberTooBig, "a number out of range"};
        }
        if (!v->IsArray() && !v->IsObject()) {
            continue;
        }
        if (depth > maxDepth) {
            return {rapidjson::kParseErrorTermination,
                    "nested more than " + std::to_string(maxDepth) + " deep"};
        }
        if (v->IsArray()) {
            for (const auto& e : v->GetArray()) {
                open.emplace_back(&e, depth + 1);
            }
        } else {
            for (const auto& m : v->GetObject()) {
                open.emplace_back(&m.value, depth + 1);
            }
        }
    }
    return {};
}

}  // namespace

ParseResult parse(const std::string& text, rapidjson::Document& doc, bool allowComments,
                  size_t maxDepth) {
    if (allowComments) {
        doc.Parse<rapidjson::kParseIterativeFlag | rapidjson::kParseCommentsFlag>(text.c_str(),
                                                                                  text.size());
    } else {
        doc.Parse<rapidjson::kParseIterativeFlag>(text.c_str(), text.size());
    }
    ParseResult result;
    if (doc.HasParseError()) {
        result.code = doc.GetParseError();
        result.message = std::string(rapidjson::GetParseError_En(result.code)) + " at offset " +
                         std::to_string(doc.GetErrorOffset());
    } else {
        result = treeError(doc, maxDepth);
    }
    if (!result) {
        doc.SetNull();
    }
    return result;
}

bool write(const rapidjson::Value& value, std::string& out) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    if (!value.Accept(writer)) {
        return false;
    }
    out.assign(buffer.GetString(), buffer.GetSize());
    return true;
}

}  // namespace mf::json
