/*
 * Runs the high-low game's money on the server: deal() stores a list, start() takes the stake,
 * retry() sells another card for gold and finish() pays or ends the game. The lowhigh table holds
 * each user's current list and game, lowhigh_game the record of all games, and both change in the
 * same transaction as the ledger. A list serves one stake, so start() needs a fresh deal() before
 * it. Every ending goes through SettleLocked, which closes a game once. open() must run first, as
 * it creates the tables and settles games from an earlier run.
 */
#include "server/LowHighService.h"

#include <cstring>
#include <ctime>

#include "engine/base/Log.h"
#include "server/MoneyLedger.h"

namespace devserver {

namespace {

// lowhigh has one row per user, where game_id 0 means no open game and staked says the list was
// already used. In lowhigh_game a NULL outcome marks an open game. AUTOINCREMENT keeps game ids
// from being reused, so a ledger reference such as "lowhigh:17" stays with one game.
constexpr const char* kSchema = R"SQL(
CREATE TABLE IF NOT EXISTS lowhigh (
    user_id INTEGER PRIMARY KEY,
    cards BLOB NOT NULL,
    staked INTEGER NOT NULL DEFAULT 0,
    game_id INTEGER NOT NULL DEFAULT 0,
    bet INTEGER NOT NULL DEFAULT 0,
    next_index INTEGER NOT NULL DEFAULT 8,
    retries INTEGER NOT NULL DEFAULT 0,
    wins_floor INTEGER NOT NULL DEFAULT 0,
    connection_id INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS lowhigh_game (
    game_id INTEGER PRIMARY KEY AUTOINCREMENT,
    user_id INTEGER NOT NULL,
    bet INTEGER NOT NULL,
    cards BLOB NOT NULL,
    retries INTEGER NOT NULL DEFAULT 0,
    retry_gold INTEGER NOT NULL DEFAULT 0,
    outcome TEXT,
    wins INTEGER,
    payout INTEGER NOT NULL DEFAULT 0,
    opened_at INTEGER NOT NULL,
    closed_at INTEGER
);
CREATE INDEX IF NOT EXISTS lowhigh_game_user ON lowhigh_game(user_id, game_id);
)SQL";

int64_t Now() { return static_cast<int64_t>(std::time(nullptr)); }

// The stake, the retries and the settlement of a game carry this same reference in the ledger,
// which ties their rows together.
std::string GameRef(int64_t gameId) { return "lowhigh:" + std::to_string(gameId); }

// nullopt stands for no row as well as for a stored list of the wrong size. Callers treat both as
// nothing dealt, except open(), which fails.
std::optional<LowHighState> LoadState(SqliteDatabase& db, int64_t userId) {
    SqliteStatement select(db,
                           "SELECT cards, staked, game_id, bet, next_index, retries, wins_floor, connection_id "
                           "FROM lowhigh WHERE user_id = ?1");
    if (!select.bind(1, userId).step()) return std::nullopt;
    LowHighState state;
    const std::vector<uint8_t> blob = select.columnBlob(0);
    // The list is stored as the raw bytes of the array, so the size must match exactly before the
    // memcpy.
    if (blob.size() != sizeof state.cards) return std::nullopt;
    std::memcpy(state.cards.data(), blob.data(), sizeof state.cards);
    state.staked = select.columnInt(1) != 0;
    state.gameId = select.columnInt(2);
    state.bet = select.columnInt(3);
    state.nextIndex = static_cast<int32_t>(select.columnInt(4));
    state.retries = static_cast<int32_t>(select.columnInt(5));
    state.winsFloor = static_cast<int32_t>(select.columnInt(6));
    state.connectionId = static_cast<uint64_t>(select.columnInt(7));
    return state;
}

// Closes the open game of `state` with `outcome`, pays `payout` (0 for a game not collected)
// and writes the ledger row. The game closes only while it is still open, so a second
// settlement of the same game (a repeated 10038, another connection) moves nothing.
bool SettleLocked(SqliteDatabase& db, int64_t userId, const LowHighState& state, const char* outcome, int32_t wins,
                  int64_t payout) {
    SqliteStatement close(db,
                          "UPDATE lowhigh_game SET outcome = ?2, wins = ?3, payout = ?4, closed_at = ?5 "
                          "WHERE game_id = ?1 AND outcome IS NULL");
    close.bind(1, state.gameId).bind(2, std::string(outcome)).bind(4, payout).bind(5, Now());
    // Negative wins mean the number is not known and are stored as NULL; games() gives them back
    // as -1.
    if (wins >= 0)
        close.bind(3, int64_t{wins});
    else
        close.bindNull(3);
    // No changed row means the game was closed before. Stopping here, ahead of the ledger, is what
    // prevents a second payout.
    if (!close.run() || db.changes() != 1) return false;
    // Only game_id is cleared. staked stays 1, so the same list cannot be staked on again.
    SqliteStatement clear(db, "UPDATE lowhigh SET game_id = 0 WHERE user_id = ?1 AND game_id = ?2");
    if (!clear.bind(1, userId).bind(2, state.gameId).run() || db.changes() != 1) return false;
    const std::string reason = std::string("lowhigh.") + outcome;
    // A payout of 0 is applied too, so a lost or abandoned game also has its closing entry in the
    // ledger.
    return MoneyLedger::Apply(db, {userId, payout, 0, 0, reason, GameRef(state.gameId)}, Now()) ==
           MoneyLedger::Result::Applied;
}

// The fewest wins from `floor` to four whose retry price for `bet` is `price`; -1 when none.
int32_t WinsForPrice(int64_t bet, int32_t price, int32_t floor) {
    // Searches upwards, so if two win counts had the same price the lower one would be taken,
    // which asks least of the later claim. With a floor of 2 only 2, 3 and 4 are tried; a floor
    // above the maximum finds nothing.
    for (int wins = floor; wins <= kLowHighMaxRetryWins; ++wins)
        if (LowHighRetryGold(bet, wins) == price) return wins;
    return -1;
}

}  // namespace

// A null dealer is replaced by a randomly seeded shuffle, so deal() can use m_pDealer without a
// check.
LowHighService::LowHighService(AccountStore& accounts, std::shared_ptr<LowHighDealer> dealer)
    : m_accounts(accounts), m_pDealer(dealer ? std::move(dealer) : std::make_shared<ShuffleDealer>()) {}

// Creates the tables and settles open games in one transaction. One game that cannot be settled
// makes the whole step fail, and the caller gets the error text.
bool LowHighService::open(std::string& error) {
    int settled = 0;
    const bool ok = m_accounts.transact([&](SqliteDatabase& db) {
        if (!db.exec(kSchema)) return false;
        std::vector<int64_t> users;
        {
            // The ids are collected first and the statement ends with this block, because
            // SettleLocked updates the very table and column the query reads.
            SqliteStatement select(db, "SELECT user_id FROM lowhigh WHERE game_id <> 0");
            while (select.step()) users.push_back(select.columnInt(0));
        }
        for (int64_t userId : users) {
            const std::optional<LowHighState> state = LoadState(db, userId);
            if (!state || !SettleLocked(db, userId, *state, "left-open", -1, 0)) return false;
            ++settled;
        }
        return true;
    });
    if (!ok) {
        error = "cannot create the high-low tables or settle the games left open";
        return false;
    }
    if (settled > 0) mp::log("high-low: %d games left open by the last run settled as given up", settled);
    return true;
}

// Ends the user's open game without a payout; the stake was already taken at the start.
// connectionId 0 matches a game of any connection, while another value spares a game that was
// started on a different one. Having nothing to settle is normal and is not reported.
void LowHighService::settleLeftOpen(int64_t userId, uint64_t connectionId, const char* why) {
    m_accounts.transact([&](SqliteDatabase& db) {
        const std::optional<LowHighState> state = LoadState(db, userId);
        if (!state || state->gameId == 0) return false;
        if (connectionId != 0 && state->connectionId != connectionId) return false;
        if (!SettleLocked(db, userId, *state, "left-open", -1, 0)) return false;
        mp::log("high-low: game %lld of user %lld left open (%s); settled as given up",
                static_cast<long long>(state->gameId), static_cast<long long>(userId), why);
        return true;
    });
}

std::optional<LowHighDeal> LowHighService::deal(int64_t userId) {
    // Must come before the upsert, which sets game_id to 0: an open game would otherwise lose its
    // link and stay open in lowhigh_game.
    settleLeftOpen(userId, 0, "a new deal was asked for");
    const LowHighDeal cards = m_pDealer->deal();
    // Checked before storing, since start() copies the stored list into the game record without
    // looking at it again.
    if (!IsLowHighDeal(cards.data(), cards.size())) {
        mp::log("high-low: the dealer gave a list that is not a deal; nothing dealt");
        return std::nullopt;
    }
    const bool ok = m_accounts.transact([&](SqliteDatabase& db) {
        // Replaces the user's earlier list and resets all progress. An unplayed list is simply
        // overwritten, as nothing was paid for it.
        SqliteStatement upsert(db,
                               "INSERT INTO lowhigh(user_id, cards) VALUES (?1, ?2) ON CONFLICT(user_id) DO UPDATE "
                               "SET cards = excluded.cards, staked = 0, game_id = 0, bet = 0, next_index = 8, "
                               "retries = 0, wins_floor = 0, connection_id = 0");
        return upsert.bind(1, userId).bindBlob(2, cards.data(), sizeof cards).run();
    });
    if (!ok) return std::nullopt;
    return cards;
}

_tagRetLowHighStart LowHighService::start(int64_t userId, uint64_t connectionId, int32_t bet) {
    // Happens before the new bet is checked, so the old game is ended even when this start is
    // refused.
    settleLeftOpen(userId, 0, "a new game was started");
    _tagRetLowHighStart answer{0, 0};
    const char* refusal = nullptr;
    m_accounts.transact([&](SqliteDatabase& db) {
        // Read first, so that a refusal also tells the client its current money; an account
        // without a balance shows 0.
        answer.m_llMoney = MoneyLedger::Balance(db, userId).value_or(LedgerBalance{}).money;
        const std::optional<LowHighState> state = LoadState(db, userId);
        if (!IsLowHighBet(bet)) {
            refusal = "the bet is not one of the three";
            return false;
        }
        // staked is still 1 after a settled game, so starting again without a new deal is refused
        // here.
        if (!state || state->staked) {
            refusal = "no list is dealt for it";
            return false;
        }
        // The game row comes before the payment because the stake's ledger entry needs the new
        // game id. If the payment is then refused, the callback returns false so that the row is
        // not kept.
        SqliteStatement insert(db, "INSERT INTO lowhigh_game(user_id, bet, cards, opened_at) VALUES (?1, ?2, ?3, ?4)");
        if (!insert.bind(1, userId)
                 .bind(2, int64_t{bet})
                 .bindBlob(3, state->cards.data(), sizeof state->cards)
                 .bind(4, Now())
                 .run())
            return false;
        const int64_t gameId = db.lastInsertId();
        // The bet is widened before it is negated, and the ledger itself decides whether the money
        // suffices, so there is no separate balance check to fall out of step.
        const MoneyLedger::Result paid =
            MoneyLedger::Apply(db, {userId, -int64_t{bet}, 0, 0, "lowhigh.stake", GameRef(gameId)}, Now());
        if (paid != MoneyLedger::Result::Applied) {
            refusal = paid == MoneyLedger::Result::Refused ? "the money does not cover the bet" : "the store failed";
            return false;
        }
        // Ties the list to the paid game and its connection. From here retry() and finish() find
        // the game through game_id.
        SqliteStatement open(db,
                             "UPDATE lowhigh SET staked = 1, game_id = ?2, bet = ?3, next_index = 8, retries = 0, "
                             "wins_floor = 0, connection_id = ?4 WHERE user_id = ?1");
        if (!open.bind(1, userId)
                 .bind(2, gameId)
                 .bind(3, int64_t{bet})
                 .bind(4, static_cast<int64_t>(connectionId))
                 .run())
            return false;
        // Set after all writes have run; each earlier exit leaves the result at 0.
        answer = {1, MoneyLedger::Balance(db, userId)->money};
        return true;
    });
    if (answer.m_nResult != 1)
        mp::log("high-low: start of user %lld with %d refused: %s", static_cast<long long>(userId), bet,
                refusal ? refusal : "the store failed");
    return answer;
}

// A retry is bought after a lost guess. The client sends only a price, and the price tells how
// many wins it claims to have. A refusal by the rules or for lack of gold ends the game, while a
// failed store leaves it open.
_tagRetLowHighRetry LowHighService::retry(int64_t userId, int32_t price) {
    _tagRetLowHighRetry answer{0, 0};
    std::string refusal;
    m_accounts.transact([&](SqliteDatabase& db) {
        answer.m_nGold = static_cast<int32_t>(MoneyLedger::Balance(db, userId).value_or(LedgerBalance{}).gold);
        const std::optional<LowHighState> state = LoadState(db, userId);
        if (!state || state->gameId == 0) {
            refusal = "no game is open";
            return false;
        }
        const int32_t wins = WinsForPrice(state->bet, price, state->winsFloor);
        // Starts as Refused so that the first two refusals below, which never reach the ledger,
        // count as refusals and not as a store failure.
        MoneyLedger::Result paid = MoneyLedger::Result::Refused;
        // The order matters: the payment stands in the last condition, so gold is taken only when
        // a card is left and the price fits.
        if (state->nextIndex >= kLowHighCardCount)
            refusal = "the list is used up";
        else if (wins < 0)
            refusal = "the price " + std::to_string(price) + " is no retry price for the bet after the wins so far";
        else if ((paid = MoneyLedger::Apply(
                      db, {userId, 0, -int64_t{price}, 0, "lowhigh.retry", GameRef(state->gameId)}, Now())) !=
                 MoneyLedger::Result::Applied)
            refusal = paid == MoneyLedger::Result::Refused ? "the gold does not cover the price" : "the store failed";
        if (!refusal.empty()) {
            if (paid == MoneyLedger::Result::Failed) return false;
            // The client sends no 10038 after a refused retry: the lost game ends here.
            return SettleLocked(db, userId, *state, "retry-refused", -1, 0);
        }
        // The win count behind the price becomes the new floor. After a retry priced for 2 wins, a
        // later price for 1 win is not found and finish() refuses a claim of 1. next_index moves
        // past one card per retry.
        SqliteStatement next(db,
                             "UPDATE lowhigh SET next_index = next_index + 1, retries = retries + 1, wins_floor = ?2 "
                             "WHERE user_id = ?1 AND game_id = ?3");
        // The history row adds up the retries and their gold, since the lowhigh row is reset by
        // the next deal.
        SqliteStatement game(db,
                             "UPDATE lowhigh_game SET retries = retries + 1, retry_gold = retry_gold + ?2 "
                             "WHERE game_id = ?1");
        if (!next.bind(1, userId).bind(2, int64_t{wins}).bind(3, state->gameId).run() ||
            !game.bind(1, state->gameId).bind(2, int64_t{price}).run())
            return false;
        answer = {1, static_cast<int32_t>(MoneyLedger::Balance(db, userId)->gold)};
        return true;
    });
    if (answer.m_nResult != 1)
        mp::log("high-low: retry of user %lld for %d gold refused: %s", static_cast<long long>(userId), price,
                refusal.empty() ? "the store failed" : refusal.c_str());
    return answer;
}

// Checks the client's claim against the stored game and settles it. A claim that fails a check
// closes the game without a payout, so it cannot be corrected and sent again.
_tagRetLowHighResult LowHighService::finish(int64_t userId, const _tagReqLowHighResult& claim) {
    _tagRetLowHighResult answer{0, 0};
    std::string refusal;
    const int32_t wins = claim.m_nWins;
    const int64_t amount = claim.m_llAmount;
    m_accounts.transact([&](SqliteDatabase& db) {
        answer.m_llMoney = MoneyLedger::Balance(db, userId).value_or(LedgerBalance{}).money;
        const std::optional<LowHighState> state = LoadState(db, userId);
        if (!state || state->gameId == 0) {
            refusal = "no game is open";
            return false;
        }
        // The first failed check names the reason. The range check must stay ahead of LowHighPot,
        // which thus gets only 0..8 wins. By the rule in the refusal text, a collect with 3 wins
        // must claim 8 times the bet, while a game given up must claim 0.
        if (claim.m_nBet != state->bet)
            refusal = "the bet " + std::to_string(claim.m_nBet) + " is not the game's " + std::to_string(state->bet);
        else if (wins < 0 || wins > kLowHighMaxWins)
            refusal = "the wins " + std::to_string(wins) + " are outside 0..8";
        else if (wins < state->winsFloor)
            refusal = "the wins " + std::to_string(wins) + " are fewer than the retries bought imply";
        else if (claim.m_nKind == kLowHighCollect && amount != LowHighPot(state->bet, wins))
            refusal = "the amount " + std::to_string(amount) + " is not the bet x 2^" + std::to_string(wins);
        else if (claim.m_nKind == kLowHighGiveUp && amount != 0)
            refusal = "a game given up claims " + std::to_string(amount);
        else if (claim.m_nKind != kLowHighCollect && claim.m_nKind != kLowHighGiveUp)
            refusal = "the kind " + std::to_string(claim.m_nKind) + " is neither collect nor give up";
        if (!refusal.empty()) {
            // A claim that breaks the record is never paid: the game ends as given up.
            return SettleLocked(db, userId, *state, "claim-refused", -1, 0);
        }
        const bool collect = claim.m_nKind == kLowHighCollect;
        // For a collected game amount equals the computed pot by now, so paying the claimed number
        // is the same as paying the server's. A game given up records its wins but pays 0.
        if (!SettleLocked(db, userId, *state, collect ? "collected" : "given-up", wins, collect ? amount : 0))
            return false;
        // Read again after the payout, so the client sees the new money.
        answer = {1, MoneyLedger::Balance(db, userId)->money};
        return true;
    });
    if (answer.m_nResult != 1)
        mp::log("high-low: result of user %lld (bet %d, wins %d, kind %d, amount %lld) refused: %s",
                static_cast<long long>(userId), claim.m_nBet, wins, claim.m_nKind, static_cast<long long>(amount),
                refusal.empty() ? "the store failed" : refusal.c_str());
    return answer;
}

// Gives the row as it stands, so gameId 0 is possible: a list dealt but not staked, or a finished
// game.
std::optional<LowHighState> LowHighService::state(int64_t userId) {
    std::optional<LowHighState> out;
    m_accounts.transact([&](SqliteDatabase& db) {
        out = LoadState(db, userId);
        return true;
    });
    return out;
}

// Oldest game first. An open game shows an empty outcome; wins of -1 mean open or settled without
// a known count.
std::vector<LowHighGame> LowHighService::games(int64_t userId) {
    std::vector<LowHighGame> out;
    m_accounts.transact([&](SqliteDatabase& db) {
        SqliteStatement select(db,
                               "SELECT game_id, bet, retries, retry_gold, COALESCE(outcome, ''), COALESCE(wins, -1), "
                               "payout FROM lowhigh_game WHERE user_id = ?1 ORDER BY game_id");
        select.bind(1, userId);
        // The values fill LowHighGame by position, so the SELECT's column order and the struct's
        // fields must change together.
        while (select.step())
            out.push_back({select.columnInt(0), select.columnInt(1), static_cast<int32_t>(select.columnInt(2)),
                           select.columnInt(3), select.columnText(4), static_cast<int32_t>(select.columnInt(5)),
                           select.columnInt(6)});
        return true;
    });
    return out;
}

}  // namespace devserver
