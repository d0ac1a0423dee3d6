#include "engine/base/Json.h"

#include <rapidjson/encodedstream.h>
#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <utility>
#include <vector>

namespace mf::json {

namespace {

// Why the parsed tree is refused for its depth (code none when it is not); walked without
// recursion. Numbers out of range were refused while reading.
ParseResult treeError(const rapidjson::Value& root, size_t maxDepth) {
    std::vector<std::pair<const rapidjson::Value*, size_t>> open{{&root, 1}};
    while (!open.empty()) {
        const auto [v, depth] = open.back();
        open.pop_back();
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

// Passes the reader's events on to the document, reading every number from its text exactly.
// The reader's own conversion of a long or large number may be one step off, and a number
// written back and read again would then drift on every save; read exactly, a written number
// reads back as itself. Integers keep the kinds the reader gives them (int, unsigned, 64-bit).
class ExactNumbers {
public:
    explicit ExactNumbers(rapidjson::Document& doc) : doc_(doc) {}

    bool outOfRange() const { return outOfRange_; }

    bool Null() { return doc_.Null(); }
    bool Bool(bool b) { return doc_.Bool(b); }
    bool Int(int i) { return doc_.Int(i); }
    bool Uint(unsigned i) { return doc_.Uint(i); }
    bool Int64(std::int64_t i) { return doc_.Int64(i); }
    bool Uint64(std::uint64_t i) { return doc_.Uint64(i); }
    bool Double(double d) { return doc_.Double(d); }
    bool String(const char* s, rapidjson::SizeType n, bool copy) { return doc_.String(s, n, copy); }
    bool Key(const char* s, rapidjson::SizeType n, bool copy) { return doc_.Key(s, n, copy); }
    bool StartObject() { return doc_.StartObject(); }
    bool EndObject(rapidjson::SizeType n) { return doc_.EndObject(n); }
    bool StartArray() { return doc_.StartArray(); }
    bool EndArray(rapidjson::SizeType n) { return doc_.EndArray(n); }

    bool RawNumber(const char* s, rapidjson::SizeType n, bool) {
        const char* end = s + n;
        bool integer = true;
        for (const char* c = s; c != end; ++c) {
            integer = integer && *c != '.' && *c != 'e' && *c != 'E';
        }
        if (integer) {
            if (*s == '-') {
                std::int64_t i = 0;
                if (std::from_chars(s, end, i).ec == std::errc()) {
                    return i >= std::numeric_limits<int>::min() ? doc_.Int(int(i)) : doc_.Int64(i);
                }
            } else {
                std::uint64_t u = 0;
                if (std::from_chars(s, end, u).ec == std::errc()) {
                    return u <= std::numeric_limits<unsigned>::max() ? doc_.Uint(unsigned(u))
                                                                     : doc_.Uint64(u);
                }
            }
        }
        // strtod rounds correctly in every C library the game is built with (not every one has
        // a floating-point from_chars); the game never changes the "C" locale's decimal point.
        const std::string digits(s, n);
        char* stop = nullptr;
        const double d = std::strtod(digits.c_str(), &stop);
        if (std::isinf(d)) {
            outOfRange_ = true;  // no writer can write it back
            return false;
        }
        // Too small to hold reads as zero or the nearest tiny number.
        return stop == digits.c_str() + digits.size() && doc_.Double(d);
    }

private:
    rapidjson::Document& doc_;
    bool outOfRange_ = false;
};

// Reads `text` into `doc` through `ExactNumbers`; the reader's result, with a number out of
// range reported as such.
template <unsigned kFlags>
rapidjson::ParseResult readExact(const std::string& text, rapidjson::Document& doc) {
    rapidjson::ParseResult result;
    bool outOfRange = false;
    auto generator = [&](rapidjson::Document& handler) {
        rapidjson::MemoryStream bytes(text.data(), text.size());
        rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> in(bytes);
        ExactNumbers exact(handler);
        rapidjson::Reader reader;
        result = reader.Parse<kFlags | rapidjson::kParseNumbersAsStringsFlag>(in, exact);
        outOfRange = exact.outOfRange();
        return !result.IsError();
    };
    doc.Populate(generator);
    if (outOfRange) {
        result.Set(rapidjson::kParseErrorNumberTooBig, result.Offset());
    }
    return result;
}

}  // namespace

ParseResult parse(const std::string& text, rapidjson::Document& doc, bool allowComments,
                  size_t maxDepth) {
    constexpr unsigned kFlags = rapidjson::kParseIterativeFlag;
    const rapidjson::ParseResult read =
        allowComments ? readExact<kFlags | rapidjson::kParseCommentsFlag>(text, doc)
                      : readExact<kFlags>(text, doc);
    ParseResult result;
    if (read.Code() == rapidjson::kParseErrorNumberTooBig) {
        result = {read.Code(), "a number out of range at offset " + std::to_string(read.Offset())};
    } else if (read.IsError()) {
        result.code = read.Code();
        result.message = std::string(rapidjson::GetParseError_En(result.code)) + " at offset " +
                         std::to_string(read.Offset());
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
