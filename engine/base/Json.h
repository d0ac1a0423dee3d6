#pragma once

#include <rapidjson/document.h>

#include <cstddef>
#include <string>

namespace mf::json {

// The deepest nesting of arrays and objects a reader of outside text accepts. Real files are a
// few levels deep; the layouts, the deepest, stay far below it. Code that walks a document
// recursively may rely on it.
constexpr size_t kMaxDepth = 256;

// The outcome of `parse`: true when the document is usable.
struct ParseResult {
    // The parser's code; a refused number is kParseErrorNumberTooBig, a refused depth
    // kParseErrorTermination.
    rapidjson::ParseErrorCode code = rapidjson::kParseErrorNone;
    std::string message;  // why, in words, with the byte offset where there is one
    explicit operator bool() const { return code == rapidjson::kParseErrorNone; }
};

// Parses outside text into `doc` without recursion (a file nested a million deep cannot exhaust
// the stack), then refuses a document nested deeper than `maxDepth` or holding a number that is
// not finite (1.8e308 reads as infinity, which no writer can write back). On failure `doc` is
// null.
ParseResult parse(const std::string& text, rapidjson::Document& doc, bool allowComments = false,
                  size_t maxDepth = kMaxDepth);

// Writes `value` as compact text into `out`. False, with `out` untouched, when the writer
// refused the value (a number that is not finite): a half-written document is never given out.
bool write(const rapidjson::Value& value, std::string& out);

}  // namespace mf::json
