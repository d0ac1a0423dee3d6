/*
 * Holds the rules state of one level and turns each player action into a list of events. A card is
 * an index into cards_, and its place field must agree with the pile that holds it. Table cards
 * are dealt first, so indices below tableSize_ mean table cards, and the fixed layout_ tells which
 * cards lie under which. Playing a card runs leaveTable and then afterLeaving, which may turn
 * cards up, release locks or pull more cards off in a chain. Each play or draw opens an undo entry
 * that undo replays backwards, while swords, removals and extra cards clear that log.
 */
#include "board/Board.h"

#include <map>
#include <set>

namespace {

// Swords and hammers leave the table by themselves once uncovered. Undo therefore leaves their
// faces alone, and the invariant check allows them numbers outside 1 to 13.
bool isSpecial(CardSuit suit) {
    return suit == SuitHammer || suit == SuitSword;
}

}  // namespace

// --- the deal ---------------------------------------------------------------------------------

Board Board::deal(const Deal& deal, const std::function<double()>& draw,
                  const std::function<void(int, int)>& onCollision) {
    Board b;
    b.levelIndex_ = deal.levelIndex;

    // Covering is worked out in file order on screen positions; the table is then kept in
    // ascending id.
    std::vector<CardInfo> infos = deal.table;
    // positions runs parallel to infos, so both keep file order until the covering is known.
    std::vector<mf::Vec2> positions;
    positions.reserve(infos.size());
    for (const CardInfo& info : infos) {
        positions.push_back(rules::tablePosition(info.x, info.y, deal.winSize));
    }
    rules::computeCovering(infos, positions, onCollision);
    // The map sorts the cards by id while infos stays where it is. emplace keeps the first entry,
    // so a second card with the same id is not dealt.
    std::map<int, size_t> byId;
    for (size_t i = 0; i < infos.size(); ++i) {
        byId.emplace(infos[i].id, i);
    }

    // Numbers outside 1 to 13 are dropped here. The row keeps the given order and any duplicates,
    // while the set only tells dealFaces which numbers are held.
    std::set<int> held;
    std::vector<int> swords;
    for (int n : deal.heldSwords) {
        if (n >= 1 && n <= 13) {
            swords.push_back(n);
            held.insert(n);
        }
    }
    // draw is called only for a level that may get a sword, so other levels take no number from
    // the caller's sequence. Without a draw function the value is 0.0.
    bool mayPlant = false;
    if (rules::levelMayGetSword(deal.levelIndex)) {
        mayPlant = rules::plantsSword(draw ? draw() : 0.0);
    }
    // The pointers lead into infos, so the faces dealt through them are the ones read when the
    // cards are built below. infos must not grow from here on.
    std::vector<CardInfo*> ordered;
    ordered.reserve(byId.size());
    for (auto& [id, i] : byId) {
        ordered.push_back(&infos[i]);
    }
    rules::dealFaces(ordered, mayPlant, held);

    std::map<int, CardRef> refOf;
    for (const CardInfo* info : ordered) {
        Card c;
        c.suit = info->suit;
        c.number = info->number;
        c.prop = info->prop;
        c.levelId = info->id;
        c.belowCount = info->belowCount;
        c.coverCount = int32_t(info->coveredBy.size());
        c.place = Place::Table;
        c.faceUp = info->faceUp;
        refOf[info->id] = b.addCard(c);
    }
    // Taken before any deck or sword card is added. From here on, c < tableSize_ is the test for a
    // dealt table card, and only such indices may be used with layout_.
    b.tableSize_ = int(b.cards_.size());
    b.tableLeft_ = b.tableSize_;

    // coveredBy names the cards above a card by level id. This turns it round into the cards below
    // each card, by index, which is what a leaving card needs in order to lower their counts.
    auto layout = std::make_shared<Layout>();
    std::vector<std::vector<CardRef>> below(size_t(b.tableSize_));
    for (const CardInfo* info : ordered) {
        for (int upper : info->coveredBy) {
            const auto it = refOf.find(upper);
            if (it != refOf.end()) {
                below[size_t(it->second)].push_back(refOf[info->id]);
            }
        }
    }
    for (const CardInfo* info : ordered) {
        layout->coveredBy.emplace_back(info->coveredBy.begin(), info->coveredBy.end());
        layout->dealt.push_back(*info);
    }
    // The lists are joined into one array, with belowStart marking where each begins. Lists of 2,
    // 0 and 1 cards give starts 0, 2, 2, 3, so card c owns the range from belowStart[c] up to
    // belowStart[c + 1].
    for (const auto& list : below) {
        layout->belowStart.push_back(int32_t(layout->below.size()));
        layout->below.insert(layout->below.end(), list.begin(), list.end());
    }
    // The closing entry lets the last card find the end of its range in the same way as the
    // others.
    layout->belowStart.push_back(int32_t(layout->below.size()));
    b.layout_ = std::move(layout);

    // Only table cards exist in cards_ at this point, so ice or rice in the deck does not count
    // towards the releases.
    for (const Card& c : b.cards_) {
        b.iceLeft_ += c.prop == PropIce ? 1 : 0;
        b.riceLeft_ += c.prop == PropRice ? 1 : 0;
    }

    // The deck: the file's first deck card ends on top (it is drawn first).
    for (auto it = deal.deck.rbegin(); it != deal.deck.rend(); ++it) {
        Card c;
        c.suit = it->suit;
        c.number = it->number;
        c.prop = it->prop;
        c.levelId = it->id;
        c.place = Place::Deck;
        c.fromDeck = true;
        b.deck_.push_back(b.addCard(c));
    }
    for (int n : swords) {
        Card c;
        c.suit = SuitSword;
        c.number = n;
        c.place = Place::SwordRow;
        c.faceUp = true;
        b.swordRow_.push_back(b.addCard(c));
    }

    // The first card of the deck opens the waste pile; it is no move to take back.
    if (!b.deck_.empty() && b.tableLeft_ > 0) {
        // No undo entry is written for this card, so undo can never empty the waste pile of it. A
        // level dealt without table cards gets no opening card.
        const CardRef top = b.deck_.back();
        b.deck_.pop_back();
        b.cards_[size_t(top)].place = Place::Waste;
        b.cards_[size_t(top)].faceUp = true;
        b.waste_.push_back(top);
    }
    return b;
}

// Growing cards_ may move its storage, so a Card reference taken before this call must not be used
// after it. The index stays valid.
Board::CardRef Board::addCard(const Card& c) {
    cards_.push_back(c);
    return CardRef(cards_.size() - 1);
}

// --- questions --------------------------------------------------------------------------------

bool Board::isCovered(CardRef c) const {
    // A reference that is not a table card counts as covered, so callers treat it as not free.
    if (c < 0 || c >= tableSize_) {
        return true;
    }
    const Card& k = cards_[size_t(c)];
    return isLocked(k) || k.coverCount > 0;
}

// Remove mode lifts the need to match the top of the waste pile, but the card must still be
// uncovered and unlocked.
bool Board::canPlay(CardRef c) const {
    if (ended_ || c < 0 || c >= tableSize_ || cards_[size_t(c)].place != Place::Table ||
        isCovered(c)) {
        return false;
    }
    if (removeMode_) {
        return true;
    }
    return !waste_.empty() &&
           rules::matches(cards_[size_t(c)].number, cards_[size_t(waste_.back())].number);
}

bool Board::canDraw() const {
    return !ended_ && !removeMode_ && !deck_.empty() && tableLeft_ > 0;
}

bool Board::canUndo() const {
    return !ended_ && !removeMode_ && !undoEntries_.empty();
}

bool Board::canPlaySword(int slot) const {
    return !ended_ && !removeMode_ && tableLeft_ > 0 && slot >= 0 && slot < int(swordRow_.size());
}

// In remove mode the list holds just the uncovered table cards, because canDraw refuses and swords
// are skipped. Undo is not listed as a move.
std::vector<Board::Move> Board::legalMoves() const {
    std::vector<Move> moves;
    if (ended_) {
        return moves;
    }
    for (CardRef c = 0; c < tableSize_; ++c) {
        if (canPlay(c)) {
            moves.push_back({Move::PlayTable, c});
        }
    }
    if (canDraw()) {
        moves.push_back({Move::Draw, deck_.back()});
    }
    if (!removeMode_ && tableLeft_ > 0) {
        for (CardRef s : swordRow_) {
            moves.push_back({Move::PlaySword, s});
        }
    }
    return moves;
}

std::vector<Board::CardRef> Board::table() const {
    std::vector<CardRef> out;
    out.reserve(size_t(tableLeft_));
    for (CardRef c = 0; c < tableSize_; ++c) {
        if (cards_[size_t(c)].place == Place::Table) {
            out.push_back(c);
        }
    }
    return out;
}

// Searches the dealt cards whatever their place, so a card that has been played is still found by
// its level id.
Board::CardRef Board::tableCard(int levelId) const {
    for (CardRef c = 0; c < tableSize_; ++c) {
        if (cards_[size_t(c)].levelId == levelId) {
            return c;
        }
    }
    return kNoCard;
}

// An entry stores only its start. It ends where the next one starts, and the last ends with
// undoCards_: starts 0 and 2 with five cards give groups of two and three.
std::vector<std::vector<Board::CardRef>> Board::undoLog() const {
    std::vector<std::vector<CardRef>> out;
    for (size_t e = 0; e < undoEntries_.size(); ++e) {
        const size_t end =
            e + 1 < undoEntries_.size() ? size_t(undoEntries_[e + 1].start) : undoCards_.size();
        out.emplace_back(undoCards_.begin() + undoEntries_[e].start,
                         undoCards_.begin() + long(end));
    }
    return out;
}

// --- moving cards on and off the table --------------------------------------------------------

void Board::leaveTable(CardRef c) {
    Card& k = cards_[size_t(c)];
    // Gone is only provisional for a played card or a found sword: the caller sets the new place
    // afterwards, so this must run first. A hammer stays Gone.
    k.place = Place::Gone;
    tableLeft_ -= 1;
    iceLeft_ -= k.prop == PropIce ? 1 : 0;
    riceLeft_ -= k.prop == PropRice ? 1 : 0;
    const Layout& l = *layout_;
    // Each card underneath loses one cover. Turning it up is left to afterLeaving, once the undo
    // entry has been opened.
    for (int32_t i = l.belowStart[size_t(c)]; i < l.belowStart[size_t(c) + 1]; ++i) {
        cards_[size_t(l.below[size_t(i)])].coverCount -= 1;
    }
}

// The exact reverse of leaveTable. Any count changed there must be changed back here, or the cover
// counts drift from the table.
void Board::returnToTable(CardRef c) {
    Card& k = cards_[size_t(c)];
    k.place = Place::Table;
    tableLeft_ += 1;
    iceLeft_ += k.prop == PropIce ? 1 : 0;
    riceLeft_ += k.prop == PropRice ? 1 : 0;
    const Layout& l = *layout_;
    for (int32_t i = l.belowStart[size_t(c)]; i < l.belowStart[size_t(c) + 1]; ++i) {
        cards_[size_t(l.below[size_t(i)])].coverCount += 1;
    }
}

// Turns up the cards of this prop that are now free. The caller sets the matching released_ flag
// first, since isCovered also asks for the lock; cards still under others stay face down.
void Board::releaseProp(PropCardType prop, Events& ev) {
    for (CardRef c = 0; c < tableSize_; ++c) {
        Card& k = cards_[size_t(c)];
        if (k.place == Place::Table && k.prop == prop && !isCovered(c) && !k.faceUp) {
            k.faceUp = true;
            ev.push_back({EventType::CardTurned, c});
        }
    }
}

// What follows a card leaving the table: the releases of the locks it held and the cards it
// uncovered, which turn up, or leave in their turn when they are swords or the hammer.
void Board::afterLeaving(CardRef c, Events& ev) {
    const Card info = cards_[size_t(c)];
    // An ivy copy leaves its original on the table, so nothing was uncovered and no lock changes.
    if (info.prop == PropIvyCopy) {
        return;
    }
    // leaveTable has already lowered iceLeft_, so zero means this was the last ice card on the
    // table. The flag keeps the release from happening twice.
    if (info.prop == PropIce && iceLeft_ == 0 && !released_.snow) {
        released_.snow = true;
        releaseProp(PropSnow, ev);
        ev.push_back({EventType::SnowReleased, c});
    }
    if (info.prop == PropRice && riceLeft_ == 0 && !released_.redSnow) {
        released_.redSnow = true;
        releaseProp(PropRedSnow, ev);
        ev.push_back({EventType::RedSnowReleased, c});
    }
    if (info.suit == SuitHammer) {
        released_.rocks = true;
        releaseProp(PropRocks, ev);
        ev.push_back({EventType::RocksReleased, c});
    }
    // Cards made after the table was dealt have no range in belowStart.
    if (c >= tableSize_) {
        return;
    }
    // Swords and hammers are collected first and handled after the loop, because each find calls
    // back into this method and may change the same cards. Sorting makes the order of events
    // independent of the order in the layout.
    std::vector<CardRef> swords, hammers;
    const Layout& l = *layout_;
    for (int32_t i = l.belowStart[size_t(c)]; i < l.belowStart[size_t(c) + 1]; ++i) {
        const CardRef o = l.below[size_t(i)];
        Card& k = cards_[size_t(o)];
        if (k.place != Place::Table || isCovered(o)) {
            continue;
        }
        if (k.suit == SuitHammer) {
            hammers.push_back(o);
        } else if (k.suit == SuitSword) {
            swords.push_back(o);
        } else if (!k.faceUp) {
            k.faceUp = true;
            ev.push_back({EventType::CardTurned, o});
        }
    }
    std::sort(swords.begin(), swords.end());
    std::sort(hammers.begin(), hammers.end());
    for (CardRef s : swords) {
        // An earlier find may have taken it already.
        if (cards_[size_t(s)].place == Place::Table) {
            findSword(s, ev);
        }
    }
    for (CardRef h : hammers) {
        // A chain started by an earlier sword or hammer may have taken this one off already.
        if (cards_[size_t(h)].place != Place::Table) {
            continue;
        }
        leaveTable(h);
        // The hammer joins the entry of the move that uncovered it, so one undo brings back the
        // whole chain.
        if (!undoEntries_.empty()) {
            undoCards_.push_back(h);
        }
        ev.push_back({EventType::HammerFound, h});
        // Everything the hammer sets off is reported between HammerFound and HammerSmashed.
        afterLeaving(h, ev);
        ev.push_back({EventType::HammerSmashed, h});
    }
}

// Returns the slot taken. A negative index from getSwordIdx is replaced by the place after the
// last number not above this one: with 3, 5, 5, 9 held, another 5 goes to slot 3.
int Board::insertSword(CardRef c) {
    std::vector<int> numbers;
    numbers.reserve(swordRow_.size());
    for (CardRef s : swordRow_) {
        numbers.push_back(cards_[size_t(s)].number);
    }
    const int number = cards_[size_t(c)].number;
    int i = rules::getSwordIdx(numbers, number);
    if (i < 0) {
        // A number already held goes next to its twin.
        i = 0;
        while (i < int(numbers.size()) && numbers[size_t(i)] <= number) {
            ++i;
        }
    }
    swordRow_.insert(swordRow_.begin() + i, c);
    cards_[size_t(c)].place = Place::SwordRow;
    return i;
}

void Board::findSword(CardRef c, Events& ev) {
    // leaveTable marks the card Gone and insertSword then marks it SwordRow, so the two cannot be
    // swapped. The sword is logged under the current move and may itself uncover more cards.
    leaveTable(c);
    if (!undoEntries_.empty()) {
        undoCards_.push_back(c);
    }
    const int slot = insertSword(c);
    ev.push_back({EventType::SwordFound, c, slot});
    afterLeaving(c, ev);
}

// The combo count is not logged: after an undo or a draw the next play counts as the first of a
// new combo.
void Board::endCombo(Events& ev) {
    if (rules::comboEndSounds(combo_)) {
        ev.push_back({EventType::ComboEnded, kNoCard, combo_});
    }
    combo_ = 0;
}

// Makes all moves so far final. The event is sent even when the log was already empty.
void Board::clearLog(Events& ev) {
    undoCards_.clear();
    undoEntries_.clear();
    ev.push_back({EventType::LogCleared});
}

// Only a cleared table turns the remaining deck into bonus points and clears the log. With cards
// left, the deck and the log stay as they are, but ended_ blocks further moves.
void Board::endLevel(int cardsLeft, Events& ev) {
    if (cardsLeft == 0) {
        // What is left of the deck is counted as a bonus, from the top down.
        while (!deck_.empty()) {
            const CardRef c = deck_.back();
            deck_.pop_back();
            cards_[size_t(c)].place = Place::Gone;
            score_ += rules::kDeckBonus;
            ev.push_back({EventType::DeckBonus, c, rules::kDeckBonus});
        }
        clearLog(ev);
    }
    removeMode_ = false;
    ended_ = true;
    cardsLeft_ = cardsLeft;
    stars_ = rules::starsFor(cardsLeft);
    ev.push_back({EventType::LevelEnded, kNoCard, cardsLeft_, stars_});
}

// --- operations -------------------------------------------------------------------------------

Board::Events Board::playTable(CardRef c) {
    Events ev;
    if (!canPlay(c)) {
        return ev;
    }
    // The old log goes before this play is recorded, so the removal becomes the first entry of a
    // new log and can itself be undone.
    if (removeMode_) {
        removeMode_ = false;
        ev.push_back({EventType::RemoveUsed, c});
        clearLog(ev);
    }
    CardRef mover = c;
    if (cards_[size_t(c)].prop == PropIvy && !cards_[size_t(c)].ivyCleared) {
        // The first play of an ivy card sends a copy; the card stays, now without ivy.
        cards_[size_t(c)].ivyCleared = true;
        // Copied by value because addCard may move cards_. The copy keeps the level id, by which
        // undo finds the original, and tableLeft_ does not change since the original stays.
        Card copy = cards_[size_t(c)];
        copy.prop = PropIvyCopy;
        copy.coverCount = 0;
        mover = addCard(copy);
        ev.push_back({EventType::IvyCopied, mover, 0, c});
    } else {
        leaveTable(c);
    }
    // Taken only after addCard, and valid to the end because nothing below adds cards.
    Card& m = cards_[size_t(mover)];
    m.place = Place::Waste;
    m.faceUp = true;
    ev.push_back({EventType::CardPlayed, mover});

    combo_ += 1;
    if (rules::comboNumber(combo_) > 0) {
        ev.push_back({EventType::ComboShown, mover, rules::comboNumber(combo_),
                      rules::comboSoundLevel(combo_)});
    }
    // The entry keeps the points actually given, since the combo will have been reset by the time
    // undo takes them back.
    Entry entry;
    entry.start = int32_t(undoCards_.size());
    entry.score = rules::scoreForCombo(combo_);
    score_ += entry.score;
    ev.push_back({EventType::ScoreAdded, mover, entry.score});
    CardInfo asInfo;
    asInfo.belowCount = m.belowCount;
    asInfo.prop = m.prop;
    if (rules::earnsGold(asInfo)) {
        entry.gold = 1;
        gold_ += 1;
        ev.push_back({EventType::GoldAdded, mover, 1});
    }
    waste_.push_back(mover);
    // The entry must exist before afterLeaving runs, because finds are appended to it. The played
    // card comes first in it and so is undone last.
    undoEntries_.push_back(entry);
    undoCards_.push_back(mover);

    afterLeaving(mover, ev);
    // Found swords and hammers lower tableLeft_ too, so a chain can clear the level, while the
    // first play of an ivy card never does.
    if (tableLeft_ == 0) {
        endLevel(0, ev);
    }
    return ev;
}

Board::Events Board::draw() {
    Events ev;
    if (!canDraw()) {
        return ev;
    }
    endCombo(ev);
    const CardRef c = deck_.back();
    deck_.pop_back();
    cards_[size_t(c)].place = Place::Waste;
    cards_[size_t(c)].faceUp = true;
    waste_.push_back(c);
    Entry entry;
    entry.start = int32_t(undoCards_.size());
    undoEntries_.push_back(entry);
    undoCards_.push_back(c);
    ev.push_back({EventType::CardDrawn, c});
    return ev;
}

// Turns every face-up card of this prop on the table down again, whether or not other cards lie on
// it. Relocked is sent even if no card turned.
void Board::relock(PropCardType prop, Events& ev) {
    for (CardRef o = 0; o < tableSize_; ++o) {
        Card& k = cards_[size_t(o)];
        if (k.place == Place::Table && k.prop == prop && k.faceUp) {
            k.faceUp = false;
            ev.push_back({EventType::CardTurnedDown, o});
        }
    }
    ev.push_back({EventType::Relocked, kNoCard, int(prop)});
}

void Board::undoCard(CardRef c, Events& ev) {
    Card& k = cards_[size_t(c)];
    if (k.fromDeck) {
        k.place = Place::Deck;
        k.faceUp = false;
        deck_.push_back(c);
        ev.push_back({EventType::DeckReturned, c});
        return;
    }
    // Reverse order guarantees that the original is already back on the table if it was played
    // after its copy.
    if (k.prop == PropIvyCopy) {
        const CardRef original = tableCard(k.levelId);
        if (original != kNoCard) {
            cards_[size_t(original)].ivyCleared = false;
        }
        ev.push_back({EventType::IvyRestored, c, 0, original});
        k.place = Place::Gone;
        // The copy is the newest card unless cards were made since (which clears the log).
        if (c == CardRef(cards_.size()) - 1) {
            cards_.pop_back();
        }
        return;
    }
    if (k.place == Place::SwordRow) {
        const auto it = std::find(swordRow_.begin(), swordRow_.end(), c);
        const int slot = int(it - swordRow_.begin());
        if (it != swordRow_.end()) {
            swordRow_.erase(it);
        }
        ev.push_back({EventType::SwordReturned, c, slot});
    }
    // Needs the sword row entry gone already, as this sets the place to Table.
    returnToTable(c);
    k.faceUp = true;
    ev.push_back({EventType::CardReturned, c});
    // Cards under the returned one are covered again and turn face down. Those that left in the
    // same move are already back, because they were undone first.
    const Layout& l = *layout_;
    for (int32_t i = l.belowStart[size_t(c)]; i < l.belowStart[size_t(c) + 1]; ++i) {
        Card& o = cards_[size_t(l.below[size_t(i)])];
        if (o.place != Place::Table || isSpecial(o.suit) || !o.faceUp) {
            continue;
        }
        o.faceUp = false;
        ev.push_back({EventType::CardTurnedDown, l.below[size_t(i)]});
    }
    // The counters include the returned card again, so a lock it had opened must close. If ice was
    // never used up, released_.snow is false and nothing is relocked.
    if (k.prop == PropRice && released_.redSnow) {
        released_.redSnow = false;
        relock(PropRedSnow, ev);
    } else if (k.prop == PropIce && released_.snow) {
        released_.snow = false;
        relock(PropSnow, ev);
    } else if (k.suit == SuitHammer && released_.rocks) {
        released_.rocks = false;
        relock(PropRocks, ev);
    }
}

Board::Events Board::undo() {
    Events ev;
    if (!canUndo()) {
        return ev;
    }
    endCombo(ev);
    const Entry entry = undoEntries_.back();
    undoEntries_.pop_back();
    // A copy is needed because the log is shortened before the cards are walked. For a play of
    // card 7 that found sword 4 the entry holds 7, 4, and 4 goes back first.
    const std::vector<CardRef> moved(undoCards_.begin() + entry.start, undoCards_.end());
    undoCards_.resize(size_t(entry.start));
    for (auto it = moved.rbegin(); it != moved.rend(); ++it) {
        const CardRef c = *it;
        // Only the played or drawn card lies on top of the waste pile; finds never went there.
        // Score and gold are thus taken back once per entry, and a drawn card has none to return.
        if (!waste_.empty() && waste_.back() == c) {
            waste_.pop_back();
            if (!cards_[size_t(c)].fromDeck) {
                score_ -= entry.score;
                ev.push_back({EventType::ScoreTaken, c, entry.score});
                if (entry.gold > 0) {
                    gold_ -= entry.gold;
                    ev.push_back({EventType::GoldTaken, c, entry.gold});
                }
            }
        }
        undoCard(c, ev);
    }
    return ev;
}

// A sword needs no match and gives no score, and the running combo goes on. The next table card
// must match the sword's number.
Board::Events Board::playSword(int slot) {
    Events ev;
    if (!canPlaySword(slot)) {
        return ev;
    }
    clearLog(ev);
    const CardRef s = swordRow_[size_t(slot)];
    swordRow_.erase(swordRow_.begin() + slot);
    cards_[size_t(s)].place = Place::Waste;
    waste_.push_back(s);
    ev.push_back({EventType::SwordPlayed, s, slot});
    return ev;
}

Board::Events Board::startRemove() {
    Events ev;
    if (ended_ || removeMode_ || tableLeft_ == 0) {
        return ev;
    }
    // The log is kept while the player chooses, so cancelling leaves earlier moves open to undo.
    // It is cleared only when a card is taken.
    removeMode_ = true;
    ev.push_back({EventType::RemoveStarted});
    return ev;
}

Board::Events Board::cancelRemove() {
    Events ev;
    if (!removeMode_) {
        return ev;
    }
    removeMode_ = false;
    ev.push_back({EventType::RemoveCancelled});
    return ev;
}

Board::Events Board::startFiveMore() {
    Events ev;
    if (ended_ || pendingBats_ > 0 || tableLeft_ == 0) {
        return ev;
    }
    // Undoing an earlier draw after new cards arrive would put the old card on top of them, so
    // earlier moves become final here.
    clearLog(ev);
    pendingBats_ = kFiveMore;
    ev.push_back({EventType::FiveMoreStarted, kNoCard, kFiveMore});
    return ev;
}

Board::Events Board::addBatCard(double suitDraw, double numberDraw) {
    Events ev;
    if (pendingBats_ < 1 || ended_) {
        return ev;
    }
    Card c;
    // With draws from 0 to 1, 0.6 gives suit int(2.4) = 2 and 0.5 gives number 1 + int(6.5) = 7. A
    // draw of exactly 1 would give 4 and 14, which the clamps bring back to 3 and 13.
    c.suit = CardSuit(std::clamp(int(4 * suitDraw), 0, 3));
    c.number = std::clamp(1 + int(13 * numberDraw), 1, 13);
    c.fromDeck = true;
    c.place = Place::Deck;
    if (pendingBats_ == 1) {
        // The last card to arrive is drawn first: it fits the first free table card.
        for (CardRef t = 0; t < tableSize_; ++t) {
            if (cards_[size_t(t)].place == Place::Table && !isCovered(t)) {
                // One above the table card, wrapping round: 12 gives 13 and 13 gives 1. If no
                // table card is free, the drawn number stays.
                c.number = cards_[size_t(t)].number % 13 + 1;
                break;
            }
        }
    }
    const CardRef ref = addCard(c);
    deck_.push_back(ref);
    pendingBats_ -= 1;
    ev.push_back({EventType::BatCardAdded, ref});
    return ev;
}

Board::Events Board::giveUp() {
    Events ev;
    if (ended_) {
        return ev;
    }
    endLevel(tableLeft_, ev);
    return ev;
}

// Changes the face alone: counts, covering and place stay, and no event is sent. The number is not
// checked here.
void Board::setFace(CardRef c, CardSuit suit, int number) {
    if (c >= 0 && c < CardRef(cards_.size())) {
        cards_[size_t(c)].suit = suit;
        cards_[size_t(c)].number = number;
    }
}

// Gives level ids, not card indices, and as dealt: cards that have since left the table are still
// listed.
std::vector<int> Board::coveredBy(CardRef c) const {
    if (c < 0 || c >= tableSize_) {
        return {};
    }
    return layout_->coveredBy[size_t(c)];
}

CardInfo Board::info(CardRef c) const {
    CardInfo out;
    if (c < 0 || c >= CardRef(cards_.size())) {
        return out;
    }
    const Card& k = cards_[size_t(c)];
    // An ivy copy borrows the dealt record of its original. Deck and sword cards have no such
    // record and start from a default CardInfo.
    const CardRef table =
        c < tableSize_ ? c : (k.prop == PropIvyCopy ? tableCard(k.levelId) : kNoCard);
    if (table != kNoCard) {
        out = layout_->dealt[size_t(table)];
    }
    // The current values replace the dealt ones, but the remaining fields, such as position and
    // coveredBy, still describe the deal.
    out.suit = k.suit;
    out.number = k.number;
    out.prop = k.prop;
    out.id = k.levelId;
    out.fromDeck = k.fromDeck ? 1 : 0;
    out.belowCount = k.belowCount;
    out.faceUp = k.faceUp;
    return out;
}

Board::Result Board::result() const {
    Result r;
    r.levelIndex = levelIndex_;
    r.score = score_;
    r.gold = gold_;
    // Before the end this reports the cards on the table now, so the stars are those that giving
    // up at this moment would earn.
    r.cardsLeft = ended_ ? cardsLeft_ : tableLeft_;
    r.stars = rules::starsFor(r.cardsLeft);
    return r;
}

// --- invariants -------------------------------------------------------------------------------

std::string Board::checkInvariants() const {
    // Returns a description of the first broken rule, or an empty string when all hold. Piles are
    // checked first, so that later steps can rely on the indices in them.
    const auto fail = [](const std::string& what) { return what; };
    const int n = int(cards_.size());
    std::vector<int> seen(size_t(n), 0);
    const struct {
        const char* name;
        const std::vector<CardRef>* pile;
        Place place;
    } piles[] = {{"deck", &deck_, Place::Deck},
                 {"waste pile", &waste_, Place::Waste},
                 {"sword row", &swordRow_, Place::SwordRow}};
    for (const auto& p : piles) {
        for (CardRef c : *p.pile) {
            if (c < 0 || c >= n) {
                return fail(std::string("the ") + p.name + " holds card " + std::to_string(c) +
                            ", which does not exist");
            }
            if (cards_[size_t(c)].place != p.place) {
                return fail(std::string("card ") + std::to_string(c) + " is in the " + p.name +
                            " but placed elsewhere");
            }
            seen[size_t(c)] += 1;
        }
    }
    int onTable = 0, ice = 0, rice = 0;
    for (CardRef c = 0; c < n; ++c) {
        const Card& k = cards_[size_t(c)];
        if (k.place == Place::Table) {
            if (c >= tableSize_) {
                return fail("card " + std::to_string(c) + " is on the table but was never dealt");
            }
            seen[size_t(c)] += 1;
            onTable += 1;
            ice += k.prop == PropIce ? 1 : 0;
            rice += k.prop == PropRice ? 1 : 0;
        }
        // Each card that is not Gone must turn up exactly once across the three piles and the
        // table.
        if (k.place != Place::Gone && seen[size_t(c)] != 1) {
            return fail("card " + std::to_string(c) + " is in " + std::to_string(seen[size_t(c)]) +
                        " places");
        }
        if (k.place == Place::Gone && seen[size_t(c)] != 0) {
            return fail("card " + std::to_string(c) + " is gone but still in a pile");
        }
        if (k.number < 1 || k.number > 13) {
            if (!isSpecial(k.suit) && k.suit <= Suit3) {
                return fail("card " + std::to_string(c) + " has the number " +
                            std::to_string(k.number));
            }
        }
    }
    if (onTable != tableLeft_) {
        return fail("the table count is " + std::to_string(tableLeft_) + " with " +
                    std::to_string(onTable) + " cards on the table");
    }
    if (ice != iceLeft_ || rice != riceLeft_) {
        return fail("the ice or rice count disagrees with the table");
    }
    // Recounts the covers from the cards still on the table and compares them with the running
    // counts. Cards that have left are compared too, since leaveTable and returnToTable keep their
    // counts up to date.
    std::vector<int> covers(size_t(tableSize_), 0);
    for (CardRef c = 0; c < tableSize_; ++c) {
        if (cards_[size_t(c)].place != Place::Table) {
            continue;
        }
        for (int32_t i = layout_->belowStart[size_t(c)]; i < layout_->belowStart[size_t(c) + 1];
             ++i) {
            covers[size_t(layout_->below[size_t(i)])] += 1;
        }
    }
    for (CardRef c = 0; c < tableSize_; ++c) {
        if (covers[size_t(c)] != cards_[size_t(c)].coverCount) {
            return fail("card " + std::to_string(c) + " counts " +
                        std::to_string(cards_[size_t(c)].coverCount) + " cards on it, not " +
                        std::to_string(covers[size_t(c)]));
        }
    }
    if (combo_ < 0 || score_ < 0 || gold_ < 0) {
        return fail("a counter is below zero (combo " + std::to_string(combo_) + ", score " +
                    std::to_string(score_) + ", gold " + std::to_string(gold_) + ")");
    }
    if (pendingBats_ < 0 || pendingBats_ > kFiveMore) {
        return fail("pending five-more cards: " + std::to_string(pendingBats_));
    }
    for (size_t e = 0; e < undoEntries_.size(); ++e) {
        const int32_t start = undoEntries_[e].start;
        const int32_t end =
            e + 1 < undoEntries_.size() ? undoEntries_[e + 1].start : int32_t(undoCards_.size());
        // Entries must follow each other without gaps and hold at least one card, as undo cuts the
        // log at the start of the last one.
        if (start < 0 || start >= end || end > int32_t(undoCards_.size())) {
            return fail("undo entry " + std::to_string(e) + " is empty or out of order");
        }
        for (int32_t i = start; i < end; ++i) {
            if (undoCards_[size_t(i)] < 0 || undoCards_[size_t(i)] >= n) {
                return fail("undo entry " + std::to_string(e) +
                            " names a card that does not exist");
            }
        }
    }
    if (ended_ && (undoEntries_.size() > 0 && cardsLeft_ == 0)) {
        return fail("a cleared level still has moves to take back");
    }
    if (ended_ && stars_ != rules::starsFor(cardsLeft_)) {
        return fail("the stars do not follow the cards left");
    }
    return {};
}
