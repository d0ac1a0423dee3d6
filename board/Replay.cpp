/*
 * Turns a recorded game of one level into JSON text and back, and plays it again to see whether it
 * ends as recorded. A record keeps what the deal depends on (level, clock seed, held swords, card
 * pool) and then the steps, so a Board can be rebuilt from nothing instead of from stored
 * positions. Randomness is kept as integers, either a seed or a numerator over 2^31, so that it
 * survives the trip through text. read() checks shapes and ranges, while check() hashes the level
 * text, deals, compares the planted sword, feeds the steps to apply() one by one and compares the
 * end.
 */
#include "board/Replay.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <set>

#include <rapidjson/document.h>

#include "engine/base/Json.h"
#include "engine/base/Random.h"
#include "model/CardInfoManager.h"
#include "model/Level.h"

namespace replay {

namespace {

constexpr const char* kFormat = "moonfold-replay";
constexpr double kDrawScale = 2147483648.0;  // 2^31: a draw is an integer over it

// The names of the step kinds in the file, in the order of `Step::Kind`, with the number of
// integers each one carries.
struct KindName {
    const char* name;
    int args;
};
// The position in this table is the link in both directions: nameOf() uses a kind as an index, and
// readStep() casts the index it found back to a kind. A new kind needs its entry at the matching
// position, and a renamed entry makes files already written unreadable.
constexpr KindName kKinds[] = {{"play", 1},   {"draw", 0},   {"undo", 0},    {"sword", 1},
                               {"remove", 0}, {"cancel", 0}, {"refresh", 1}, {"more", 0},
                               {"bat", 2},    {"end", 0}};

const KindName& nameOf(Step::Kind k) {
    return kKinds[size_t(k)];
}

// The shared generator's draws from a source of its own, as a standard uniform random bit
// generator (for the refresh tool's shuffle).
struct SourceBits {
    mf::random::Source& source;
    using result_type = unsigned;
    static constexpr result_type min() { return 0; }
    // std::shuffle scales its draws by min() and max(), so source.next() has to stay within 0 to
    // RAND_MAX.
    static constexpr result_type max() { return RAND_MAX; }
    // Can be const although it advances the source, because the state lives behind the reference;
    // copies of this generator therefore continue one shared sequence.
    result_type operator()() const { return result_type(source.next()); }
};

// Accepts JSON integers only, so 3.0 is refused. `out` is written even when the value is out of
// range, so callers must go by the return value.
bool readInt(const rapidjson::Value& v, int64_t lo, int64_t hi, int64_t& out) {
    if (!v.IsInt64()) {
        return false;
    }
    out = v.GetInt64();
    return out >= lo && out <= hi;
}

// `doc` must already be known to be an object, since FindMember may not be called on another type.
// The error names the member, and it stays untouched on success.
bool member(const rapidjson::Value& doc, const char* name, int64_t lo, int64_t hi, int64_t& out,
            std::string& error) {
    const auto it = doc.FindMember(name);
    if (it == doc.MemberEnd() || !readInt(it->value, lo, hi, out)) {
        error = std::string("\"") + name + "\" is missing or out of range";
        return false;
    }
    return true;
}

// A step is an array of its name and its integers, such as ["draw"] or ["sword", 2].
bool readStep(const rapidjson::Value& v, Step& step) {
    if (!v.IsArray() || v.Empty() || !v[0].IsString()) {
        return false;
    }
    const std::string name = v[0].GetString();
    for (size_t k = 0; k < std::size(kKinds); ++k) {
        if (name != kKinds[k].name) {
            continue;
        }
        // The count must match exactly: ["draw", 0] is refused as well as ["sword"]. This also
        // guarantees that v[1] and v[2] exist when they are read below.
        if (v.Size() != rapidjson::SizeType(kKinds[k].args + 1)) {
            return false;
        }
        step.kind = Step::Kind(k);
        const int64_t lo = 0;
        // A refresh carries a 32-bit seed. A bat card carries two numerators over 2^31, and the
        // limit of 2147483647 keeps the draw made from each below 1. For the other kinds this is a
        // coarse bound; whether the card or slot exists is left to the board.
        const int64_t hi = step.kind == Step::Kind::Refresh ? int64_t(UINT32_MAX)
                           : step.kind == Step::Kind::Bat   ? int64_t(INT32_MAX)
                                                            : 100000;
        step.a = 0;
        step.b = 0;
        return (kKinds[k].args < 1 || readInt(v[1], lo, hi, step.a)) &&
               (kKinds[k].args < 2 || readInt(v[2], lo, hi, step.b));
    }
    return false;
}

}  // namespace

// 64-bit FNV-1a over the raw bytes, so a change of line endings alone gives another hash.
std::string hashLevel(const std::string& fileText) {
    uint64_t h = 14695981039346656037ull;
    // The bytes must be unsigned: a negative char would be sign-extended and flip the upper bits
    // of the hash too.
    for (const unsigned char c : fileText) {
        h ^= c;
        h *= 1099511628211ull;
    }
    // Sixteen hex digits and the terminator. The zero padding keeps the length fixed, which read()
    // relies on when it demands 16 characters.
    char out[17];
    std::snprintf(out, sizeof out, "%016" PRIx64, h);
    return out;
}

// Exact for a draw that is an integer over 2^31, such as 0.5, which becomes 1073741824; a finer
// fraction is rounded to the nearest step.
int64_t drawToInt(double fraction) {
    return std::llround(fraction * kDrawScale);
}

double intToDraw(int64_t value) {
    return double(value) / kDrawScale;
}

// Writes each member that read() requires, so the two must change together, along with kVersion
// when the format changes.
std::string write(const Replay& r) {
    rapidjson::Document doc(rapidjson::kObjectType);
    auto& a = doc.GetAllocator();
    doc.AddMember("format", rapidjson::StringRef(kFormat), a);
    doc.AddMember("version", kVersion, a);
    doc.AddMember("level", r.levelIndex, a);
    doc.AddMember("levelHash", rapidjson::Value(r.levelHash.c_str(), a), a);
    doc.AddMember("clock", r.clockSeed, a);
    rapidjson::Value swords(rapidjson::kArrayType);
    for (int n : r.heldSwords) {
        swords.PushBack(n, a);
    }
    // AddMember moves the array into the document and leaves `swords` null, so it has to be filled
    // before this point. The same goes for the other arrays and the result.
    doc.AddMember("swords", swords, a);
    rapidjson::Value pool(rapidjson::kArrayType);
    for (int n : r.pool) {
        pool.PushBack(n, a);
    }
    doc.AddMember("pool", pool, a);
    doc.AddMember("swordCard", r.swordCard, a);
    rapidjson::Value steps(rapidjson::kArrayType);
    for (const Step& s : r.steps) {
        rapidjson::Value step(rapidjson::kArrayType);
        // StringRef stores the pointer without copying, which works because the names are
        // constants that outlive the document.
        step.PushBack(rapidjson::StringRef(nameOf(s.kind).name), a);
        if (nameOf(s.kind).args > 0) {
            step.PushBack(s.a, a);
        }
        if (nameOf(s.kind).args > 1) {
            step.PushBack(s.b, a);
        }
        steps.PushBack(step, a);
    }
    doc.AddMember("steps", steps, a);
    doc.AddMember("ended", r.ended, a);
    rapidjson::Value result(rapidjson::kObjectType);
    result.AddMember("score", r.result.score, a);
    result.AddMember("gold", r.result.gold, a);
    result.AddMember("stars", r.result.stars, a);
    result.AddMember("cardsLeft", r.result.cardsLeft, a);
    doc.AddMember("result", result, a);
    std::string out;
    mf::json::write(doc, out);
    return out + "\n";
}

// Fills a local record and moves it to `out` at the very end, so a failed read leaves `out` as it
// was and gives the reason in `error`.
bool read(const std::string& text, Replay& out, std::string& error) {
    // Tested before parsing, so that an oversized text costs no parse.
    if (text.size() > kMaxFileBytes) {
        error = "larger than a replay can be";
        return false;
    }
    rapidjson::Document doc;
    if (const mf::json::ParseResult p = mf::json::parse(text, doc); !p) {
        error = "not JSON (" + p.message + "): torn or damaged";
        return false;
    }
    if (!doc.IsObject() || !doc.HasMember("format") || !doc["format"].IsString() ||
        std::string(doc["format"].GetString()) != kFormat) {
        error = "not a replay";
        return false;
    }
    int64_t version = 0;
    if (!member(doc, "version", 0, INT32_MAX, version, error)) {
        return false;
    }
    // Comes before the remaining members, so a file of another version is reported as such and not
    // as one with a missing member.
    if (version != kVersion) {
        error = "version " + std::to_string(version) + ", this game reads version " +
                std::to_string(kVersion);
        return false;
    }
    Replay r;
    int64_t level = 0;
    int64_t sword = 0;
    // The level is a zero-based index: 0 to 899 stand for levels 1 to 900, as deal() and the
    // messages add one. A sword card of 0 means that none was planted.
    if (!member(doc, "level", 0, 899, level, error) ||
        !member(doc, "clock", std::numeric_limits<int64_t>::min(),
                std::numeric_limits<int64_t>::max(), r.clockSeed, error) ||
        !member(doc, "swordCard", 0, INT32_MAX, sword, error)) {
        return false;
    }
    r.levelIndex = int(level);
    r.swordCard = int(sword);
    const auto hash = doc.FindMember("levelHash");
    if (hash == doc.MemberEnd() || !hash->value.IsString() || hash->value.GetStringLength() != 16) {
        error = "\"levelHash\" is missing";
        return false;
    }
    r.levelHash = hash->value.GetString();
    const auto swords = doc.FindMember("swords");
    if (swords == doc.MemberEnd() || !swords->value.IsArray() || swords->value.Size() > 13) {
        error = "\"swords\" is missing or too long";
        return false;
    }
    for (const auto& n : swords->value.GetArray()) {
        int64_t v = 0;
        if (!readInt(n, 1, 13, v)) {
            error = "a held sword is no card number";
            return false;
        }
        r.heldSwords.push_back(int(v));
    }
    const auto pool = doc.FindMember("pool");
    if (pool == doc.MemberEnd() || !pool->value.IsArray() ||
        pool->value.Size() != CCardInfoManager::kPoolSize) {
        error = "\"pool\" is missing";
        return false;
    }
    for (const auto& n : pool->value.GetArray()) {
        int64_t v = 0;
        if (!readInt(n, 0, CCardInfoManager::kPoolSize - 1, v)) {
            error = "\"pool\" holds no card";
            return false;
        }
        r.pool.push_back(int(v));
    }
    // The loop above lets repeated cards through; this finds them. The manager is scratch, wanted
    // only for the test.
    if (CCardInfoManager check; !poolFrom(r.pool, check)) {
        error = "\"pool\" is not the 52 cards";
        return false;
    }
    const auto steps = doc.FindMember("steps");
    if (steps == doc.MemberEnd() || !steps->value.IsArray() || steps->value.Size() > kMaxSteps) {
        error = "\"steps\" is missing or too long";
        return false;
    }
    for (const auto& s : steps->value.GetArray()) {
        Step step;
        // Steps are counted from 1 in the message, as in check().
        if (!readStep(s, step)) {
            error = "step " + std::to_string(r.steps.size() + 1) + " is not a step";
            return false;
        }
        r.steps.push_back(step);
    }
    const auto ended = doc.FindMember("ended");
    const auto result = doc.FindMember("result");
    if (ended == doc.MemberEnd() || !ended->value.IsBool() || result == doc.MemberEnd() ||
        !result->value.IsObject()) {
        error = "\"ended\" or \"result\" is missing";
        return false;
    }
    r.ended = ended->value.GetBool();
    int64_t score = 0, gold = 0, stars = 0, left = 0;
    if (!member(result->value, "score", INT32_MIN, INT32_MAX, score, error) ||
        !member(result->value, "gold", INT32_MIN, INT32_MAX, gold, error) ||
        !member(result->value, "stars", 0, 3, stars, error) ||
        !member(result->value, "cardsLeft", 0, INT32_MAX, left, error)) {
        return false;
    }
    // The result in the file has no level of its own, so it takes the one read above.
    r.result = {r.levelIndex, int(score), int(gold), int(stars), int(left)};
    out = std::move(r);
    return true;
}

std::string describe(const Step& s) {
    switch (s.kind) {
        case Step::Kind::Play:
            return "play card " + std::to_string(s.a);
        case Step::Kind::Sword:
            return "play the sword in slot " + std::to_string(s.a);
        case Step::Kind::Refresh:
            return "refresh";
        case Step::Kind::Bat:
            return "five more: a card arrives";
        default:
            return nameOf(s.kind).name;
    }
}

// Number 1 to kBlock is stored as 0 to kBlock - 1, so that poolFrom() gets the suit back by
// division and the number from the remainder.
std::vector<int> poolCodes(const CCardInfoManager& pool) {
    std::vector<int> codes;
    for (const tagCardItem& c : pool.pool) {
        codes.push_back(int(c.suit) * CCardInfoManager::kBlock + c.number - 1);
    }
    return codes;
}

// The right count, no repeats and both ends in range together prove that each code occurs exactly
// once. The size test must come first, since an empty set has no first element to look at. On
// failure `pool` is unchanged.
bool poolFrom(const std::vector<int>& codes, CCardInfoManager& pool) {
    std::set<int> seen(codes.begin(), codes.end());
    if (codes.size() != size_t(CCardInfoManager::kPoolSize) || seen.size() != codes.size() ||
        *seen.begin() < 0 || *seen.rbegin() >= CCardInfoManager::kPoolSize) {
        return false;
    }
    for (size_t i = 0; i < codes.size(); ++i) {
        pool.pool[i] = tagCardItem{CardSuit(codes[i] / CCardInfoManager::kBlock),
                                   codes[i] % CCardInfoManager::kBlock + 1};
    }
    return true;
}

// Shuffles a throwaway pool to move the source past the shuffle's draws, then takes the next
// fraction. The cast keeps the low bits of the seed: with a 32-bit unsigned, 5 and 4294967301 give
// the same draw.
double swordDraw(int64_t clockSeed) {
    // The shuffle's draws do not depend on the order it starts from.
    mf::random::Source source{unsigned(clockSeed)};
    CCardInfoManager scratch;
    scratch.Shuffle(source);
    return source.fraction();
}

// Expects a pool that read() has accepted, as the result of poolFrom() is not looked at here.
// `planted` may be null when the caller has no use for the sword.
Board deal(const Replay& r, const std::string& level, const mf::Size& winSize, int* planted) {
    CCardInfoManager pool;
    poolFrom(r.pool, pool);
    const CLevel file(r.levelIndex + 1, level, pool);
    Board::Deal d;
    d.levelIndex = r.levelIndex;
    d.table = file.floatList;
    d.deck = file.deckList;
    d.heldSwords = r.heldSwords;
    d.winSize = winSize;
    const double draw = swordDraw(r.clockSeed);
    Board board = Board::deal(d, [draw] { return draw; });
    if (planted != nullptr) {
        *planted = plantedSword(board, file.floatList);
    }
    return board;
}

// Compares the board with the level file's own cards: the planted sword is a sword on the board
// but not in the file. Swords the file itself contains are passed over. Returns the level id, or 0
// when there is none.
int plantedSword(const Board& board, const std::vector<CardInfo>& table) {
    for (const CardInfo& c : table) {
        const Board::CardRef ref = board.tableCard(c.id);
        if (ref != Board::kNoCard && c.suit != SuitSword && board.card(ref).suit == SuitSword) {
            return c.id;
        }
    }
    return 0;
}

// The board answers a refused operation with no events, so an empty list means the step was not
// allowed and the board is unchanged.
bool apply(Board& board, const Step& s) {
    switch (s.kind) {
        case Step::Kind::Play: {
            // Steps name table cards by level id, which has to be turned into the board's own
            // index first.
            const Board::CardRef ref = board.tableCard(int(s.a));
            return ref != Board::kNoCard && !board.playTable(ref).empty();
        }
        case Step::Kind::Draw:
            return !board.draw().empty();
        case Step::Kind::Undo:
            return !board.undo().empty();
        case Step::Kind::Sword:
            return !board.playSword(int(s.a)).empty();
        case Step::Kind::Remove:
            return !board.startRemove().empty();
        case Step::Kind::Cancel:
            return !board.cancelRemove().empty();
        case Step::Kind::Refresh: {
            // A fresh source from the recorded seed repeats the shuffle. It needs a name because
            // SourceBits only refers to it.
            mf::random::Source source{unsigned(s.a)};
            return !board.refresh(SourceBits{source}).empty();
        }
        case Step::Kind::FiveMore:
            return !board.startFiveMore().empty();
        case Step::Kind::Bat:
            return !board.addBatCard(intToDraw(s.a), intToDraw(s.b)).empty();
        case Step::Kind::GiveUp:
            return !board.giveUp().empty();
    }
    return false;
}

// Returns the first difference as text, or an empty string when the replay holds. The hash is
// compared before dealing, so an edited level is reported as that and not as a step that fails
// later.
std::string check(const Replay& r, const std::string& level, const mf::Size& winSize) {
    if (level.empty()) {
        return "level " + std::to_string(r.levelIndex + 1) + " has no file";
    }
    if (hashLevel(level) != r.levelHash) {
        return "the file of level " + std::to_string(r.levelIndex + 1) +
               " has changed since it was recorded";
    }
    int planted = 0;
    Board board = deal(r, level, winSize, &planted);
    if (!board.isPlayable()) {
        return "level " + std::to_string(r.levelIndex + 1) + " deals no card";
    }
    // A different sword would change which moves are possible, so it is caught before any step is
    // played.
    if (planted != r.swordCard) {
        return "the level deals another sword card (" + std::to_string(planted) + ", recorded " +
               std::to_string(r.swordCard) + ")";
    }
    for (size_t i = 0; i < r.steps.size(); ++i) {
        if (!apply(board, r.steps[i])) {
            return "step " + std::to_string(i + 1) + " (" + describe(r.steps[i]) +
                   ") is not allowed in the level";
        }
    }
    const Board::Result now = board.result();
    // A recording may stop before the level ends; result() then describes the table as it stands,
    // and `ended` must agree too. The message quotes the scores even when another value differs,
    // so both numbers in it can be equal.
    if (board.hasEnded() != r.ended || now.score != r.result.score ||
        now.cardsLeft != r.result.cardsLeft || now.stars != r.result.stars ||
        now.gold != r.result.gold) {
        return "the steps end elsewhere than recorded (score " + std::to_string(now.score) +
               ", recorded " + std::to_string(r.result.score) + ")";
    }
    return "";
}

}  // namespace replay
