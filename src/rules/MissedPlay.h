#pragma once
// The play of the other seat that a table missed while its connection was lost, rebuilt
// from the rejoin answer (20025): the record's field and the cards the other seat has
// captured, against the field and piles the table still shows. The played and flipped cards
// are read from what is new; the captures are the referee's, as the single-mode engine
// resolves a play. The rebuilt record is checked by playing it out: it is returned only when
// it leaves the field and both piles as the server holds them.
#include <optional>

#include "rules/CardState.h"
#include "rules/GameRecords.h"

// `playerId` is the seat whose turn the table shows (the other seat). nullopt when the
// rules do not cover the play (two played cards, a count of new cards other than 1, 2 or
// 4, a same-card choice still open) or when no reading of it gives the server's cards.
std::optional<_tagRetPlayCard> rebuildMissedPlay(const GameCardState& table, int64_t playerId,
                                                 const _tagRetRejoinGame& rejoin);

// The other seat's same-card choice that was open when the connection was lost, completed
// from the rejoin answer: the cards that left the field since are the ones the choice took
// (the played and flipped cards and the chosen one). The record is in `playerId`'s name
// with playState 1 and those cards as its captures; the steal of the play that asked the
// choice is still pending on the table and is applied with it. nullopt when the record
// taken on a copy of the table does not leave the server's field and piles.
std::optional<_tagRetPlayCard> completeMissedSameCardChoice(const GameCardState& table, int64_t playerId,
                                                            const _tagRetRejoinGame& rejoin);
