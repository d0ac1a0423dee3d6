#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "board/Board.h"
#include "solver/Hint.h"
#include "solver/HintService.h"
#include "tests/solver/LevelBoard.h"
#include "tests/solver/LevelText.h"

namespace {

using Service = solver::HintService;

Board largest(long long clock) {
    return boardAt(899, levelText(899), clock);
}

// Polls until the newest request's answer is handed out (the worker is given its time).
std::optional<Service::Answer> pollUntilReady(Service& service) {
    while (service.busy()) {
        if (auto a = service.poll()) {
            return a;
        }
    }
    return service.poll();
}

TEST(HintService, AnswersWhatTheSearchAnswers) {
    Service service;
    const Board board = largest(1700000001);
    const std::uint64_t id = service.ask(board, Service::Kind::Hint);
    const std::optional<Service::Answer> a = pollUntilReady(service);
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(a->request, id);
    const solver::Hint direct = solver::findHint(board);
    EXPECT_EQ(a->hint.move, direct.move);
    EXPECT_EQ(a->hint.cardId, direct.cardId);
    EXPECT_EQ(a->hint.verdict, direct.verdict);
    // An answer is handed out once.
    EXPECT_FALSE(service.poll().has_value());
}

// A newer board cancels the request still running; only the newest answer is ever handed out,
// however the requests fall among the worker's searches.
TEST(HintService, ANewerRequestCancelsTheOlderOne) {
    solver::HintOptions big;
    big.nodeLimit = 50'000'000;  // long enough to be running when the next request comes
    Service service(big);
    for (long long clock = 1700000000; clock < 1700000006; ++clock) {
        service.ask(largest(clock), Service::Kind::Hint);
        const Board small = boardAt(0, levelText(0), clock);
        const std::uint64_t newest = service.ask(small, Service::Kind::Hint);
        const std::optional<Service::Answer> a = service.wait();
        ASSERT_TRUE(a.has_value());
        EXPECT_EQ(a->request, newest);
        EXPECT_EQ(a->hint.cardId, solver::findHint(small, big).cardId);
    }
}

TEST(HintService, CancelledOrDestroyedWhileSearchingItAnswersNothingAndStops) {
    solver::HintOptions big;
    big.nodeLimit = 50'000'000;
    {
        Service service(big);
        service.ask(largest(1700000002), Service::Kind::Hint);
        service.cancel();
        EXPECT_FALSE(service.wait().has_value());
        EXPECT_FALSE(service.busy());
        service.ask(largest(1700000003), Service::Kind::Rescue);
    }  // the destructor stops the running search
    Service service;
    Board lost = boardAt(0, levelText(0), 1700000000);
    while (lost.canDraw()) {
        lost.draw();
    }
    service.ask(lost, Service::Kind::Rescue);
    const std::optional<Service::Answer> a = service.wait();
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(a->kind, Service::Kind::Rescue);
}

}  // namespace
