/*
 * Names the numeric message ids exchanged with the two servers and lets code turn an id back into
 * its name and route. The constants serve senders and handlers directly, while a table built from
 * the same constants drives the lookups: MessageName asks FindMessage, which scans the table row
 * by row. The two lists are tied together only by hand, so a new message needs both a constant and
 * a table row. A constant without a row still compiles, but the lookups treat its id as unknown.
 * Everything is a compile-time constant, so there is no set-up call, no shared mutable state and
 * no locking, and any thread may look up an id.
 */
#pragma once
// Every message id the client sends or handles. Requests to the game server are 10001-10041
// and its answers and broadcasts 20001-20041 (usually request + 10000); requests to the
// social server are 1001-1071 and its answers 2001-2071 (usually request + 1000); 15000 is
// the heartbeat. The two servers' ranges never overlap, so a handler tells messages apart
// by id alone. Header-only on purpose: the fake servers of the tests use it without linking
// the client.
#include <cstdint>

// clang-format off
// Client to game server.
constexpr int32_t FN_CG_REQ_LOGIN                            = 10001;
constexpr int32_t FN_CG_REQ_JOIN_CHANNEL                     = 10002;
// This list request travels to the game server, whereas FN_CS_REQ_CHANNEL_USER_LIST (1051) travels
// to the social server. The similar names are separate messages with separate answers, 20003 and
// 2051.
constexpr int32_t FN_CG_REQ_USER_LIST                        = 10003;
// The number 20004, which is this id + 10000, belongs to a broadcast,
// FN_GC_BROADCAST_JOIN_ROOM_USER, and no ACK constant exists for joining a room. Search by number
// rather than by name to find the counterpart.
constexpr int32_t FN_CG_REQ_JOIN_ROOM                        = 10004;
// The numbering has holes: neither 10005 nor 20005 has a constant, so FindMessage(10005) gives
// null. Code must not loop over a range and expect each number in it to be a message. The
// counterpart by number here is 20006, FN_GC_BROADCAST_START_GAME, which shares no words with this
// name.
constexpr int32_t FN_CG_REQ_GAME_READY                       = 10006;
constexpr int32_t FN_CG_REQ_USER_CARD_SELECT                 = 10007;
constexpr int32_t FN_CG_REQ_SUN_SELECT_CARD_CHOICE           = 10008;
constexpr int32_t FN_CG_REQ_9_SSANG_PI_CHOICE                = 10009;
constexpr int32_t FN_CG_REQ_USER_GO_STOP_CHOICE              = 10010;
constexpr int32_t FN_CG_REQ_USER_PRESIDENT_CHOICE            = 10011;
// Adding 10000 gives 20012, whose name is FN_GC_BROADCAST_USER_CARD_SELECT_SHAKE. It is easily
// confused with the plain card selection, which is the separate pair 10007 and 20007.
constexpr int32_t FN_CG_REQ_SHAKE_CHOICE                     = 10012;
constexpr int32_t FN_CG_REQ_USER_SAME_CARD_CHOICE            = 10013;
// The + 10000 rule is only arithmetic here: 20014 is named FN_GC_BROADCAST_USER_SELECT_PUSH, which
// does not mention a result choice. Do not derive a handler for this request from the number
// alone.
constexpr int32_t FN_CG_REQ_RESULT_CHOICE                    = 10014;
constexpr int32_t FN_CG_REQ_EXIT_ROOM                        = 10015;
// From here the numbers and names drift apart again: 10016 lines up with
// FN_GC_BROADCAST_OTHER_PLAYER_INFO (20016), and 10017 below with FN_GC_BROADCAST_MONEY_CHANGE
// (20017).
constexpr int32_t FN_CG_REQ_EXPIRE_WAIT                      = 10016;
constexpr int32_t FN_CG_REQ_SOLO_RESULT                      = 10017;
// The numbers 10018 to 10020 have no constants, and neither do 20018 to 20020, so both sides jump
// from 17 to 21 together.
constexpr int32_t FN_CG_REQ_EMOTICON                         = 10021;
constexpr int32_t FN_CG_REQ_USER_DATA                        = 10023;
constexpr int32_t FN_CG_REQ_REJOIN_GAME                      = 10025;
// There is no constant at 20026. Code that computes an answer id as request + 10000 gets an id
// here for which FindMessage returns null, so a caller that waits for such an answer must allow
// for that case.
constexpr int32_t FN_CG_REQ_SCORE_REPORT                     = 10026;
constexpr int32_t FN_CG_REQ_INVITE_GAME                      = 10027;
// The counterpart by number is FN_GC_BROADCAST_INVITE_RESULT (20028), while the request that
// starts an invitation, 10027, has its own FN_GC_ACK_INVITE_GAME (20027).
constexpr int32_t FN_CG_REQ_INVITE_ANSWER                    = 10028;
// No constant exists at 20029, so unlike the two invitation requests above, this one has no
// counterpart by number in the catalogue.
constexpr int32_t FN_CG_REQ_INVITE_CANCEL                    = 10029;
constexpr int32_t FN_CG_REQ_USER_STATE                       = 10030;
constexpr int32_t FN_CG_REQ_EMOTICON_LIST                    = 10031;
// Not to be confused with FN_CG_REQ_ROULETTE_TICKET_COUNT (10041): that one has a counterpart at
// 20041, while 20032 has no constant.
constexpr int32_t FN_CG_REQ_ROULETTE_TICKET                  = 10032;
constexpr int32_t FN_CG_REQ_ROULETTE                         = 10033;
constexpr int32_t FN_CG_REQ_CHANNEL_DEAL                     = 10034;
// The counterpart number 20035 carries FN_GC_BROADCAST_RESULT_BONUS, a name that says nothing of
// badges. The badge list itself is asked for on the social connection with FN_CS_REQ_BADGE_LIST
// (1010).
constexpr int32_t FN_CG_REQ_BADGE_ITEM                       = 10035;
constexpr int32_t FN_CG_REQ_LOWHIGH_CARDS                    = 10037;
constexpr int32_t FN_CG_REQ_LOWHIGH_RESULT                   = 10038;
constexpr int32_t FN_CG_REQ_LOWHIGH_RETRY                    = 10039;
constexpr int32_t FN_CG_REQ_LOWHIGH_START                    = 10040;
// This is the highest number in the request block, but not the highest id with the ClientToGame
// route: the heartbeat below is 15000. A test such as id <= 10041 would therefore leave the
// heartbeat out.
constexpr int32_t FN_CG_REQ_ROULETTE_TICKET_COUNT            = 10041;
// Sent every 20 s by the heartbeat thread; empty body.
constexpr int32_t FN_CG_HEARTBEAT                            = 15000;

// Game server to client.
constexpr int32_t FN_GC_ACK_LOGIN                            = 20001;
constexpr int32_t FN_GC_ACK_JOIN_CHANNEL                     = 20002;
constexpr int32_t FN_GC_ACK_USER_LIST                        = 20003;
// ACK and BROADCAST appear only in the names. The table gives both kinds the same GameToClient
// route, so code that has to treat them differently must list the ids itself.
constexpr int32_t FN_GC_BROADCAST_JOIN_ROOM_USER             = 20004;
constexpr int32_t FN_GC_BROADCAST_START_GAME                 = 20006;
constexpr int32_t FN_GC_BROADCAST_USER_CARD_SELECT           = 20007;
constexpr int32_t FN_GC_BROADCAST_SUN_SELECT_CARD_CHOICE     = 20008;
constexpr int32_t FN_GC_BROADCAST_9_SSANG_PI_CHOICE          = 20009;
constexpr int32_t FN_GC_BROADCAST_USER_GO_STOP_CHOICE        = 20010;
constexpr int32_t FN_GC_BROADCAST_USER_PRESIDENT_CHOICE      = 20011;
constexpr int32_t FN_GC_BROADCAST_USER_CARD_SELECT_SHAKE     = 20012;
constexpr int32_t FN_GC_BROADCAST_USER_SAME_CARD_CHOICE      = 20013;
constexpr int32_t FN_GC_BROADCAST_USER_SELECT_PUSH           = 20014;
constexpr int32_t FN_GC_BROADCAST_EXIT_ROOM_USER             = 20015;
constexpr int32_t FN_GC_BROADCAST_OTHER_PLAYER_INFO          = 20016;
constexpr int32_t FN_GC_BROADCAST_MONEY_CHANGE               = 20017;
constexpr int32_t FN_GC_BROADCAST_EMOTICON                   = 20021;
// Among the game server's messages the numbers 20022, 20024 and 20026 are unused around here. The
// first two are unused on the request side as well, whereas 10026 is a request.
constexpr int32_t FN_GC_ACK_USER_DATA                        = 20023;
constexpr int32_t FN_GC_ACK_REJOIN_GAME                      = 20025;
constexpr int32_t FN_GC_ACK_INVITE_GAME                      = 20027;
constexpr int32_t FN_GC_BROADCAST_INVITE_RESULT              = 20028;
constexpr int32_t FN_GC_ACK_USER_STATE                       = 20030;
constexpr int32_t FN_GC_ACK_EMOTICON_LIST                    = 20031;
constexpr int32_t FN_GC_ACK_ROULETTE                         = 20033;
constexpr int32_t FN_GC_BROADCAST_CHANNEL_DEAL               = 20034;
constexpr int32_t FN_GC_BROADCAST_RESULT_BONUS               = 20035;
constexpr int32_t FN_GC_ACK_LOWHIGH_CARDS                    = 20037;
constexpr int32_t FN_GC_ACK_LOWHIGH_RESULT                   = 20038;
constexpr int32_t FN_GC_ACK_LOWHIGH_RETRY                    = 20039;
constexpr int32_t FN_GC_ACK_LOWHIGH_START                    = 20040;
constexpr int32_t FN_GC_ACK_ROULETTE_TICKET_COUNT            = 20041;

// Client to social server.
constexpr int32_t FN_CS_REQ_VISIT_USER                       = 1001;
constexpr int32_t FN_CS_REQ_GEN_HEART                        = 1002;
constexpr int32_t FN_CS_REQ_PHOTO_LIST                       = 1003;
constexpr int32_t FN_CS_REQ_VIEW_PHOTO                       = 1004;
// The photo variant has no constant at 2005. FN_SC_ACK_LIKE is 2028, which lines up with
// FN_CS_REQ_LIKE (1028) and not with this request.
constexpr int32_t FN_CS_REQ_LIKE_PHOTO                       = 1005;
constexpr int32_t FN_CS_REQ_MEMO_LIST                        = 1006;
// Request and answer use different words: 1008 + 1000 is 2008, which is named FN_SC_ACK_SEND_GIFT.
// A text search for GIFT_BADGE does not find the answer.
constexpr int32_t FN_CS_REQ_GIFT_BADGE                       = 1008;
constexpr int32_t FN_CS_REQ_USE_GIFT                         = 1009;
constexpr int32_t FN_CS_REQ_BADGE_LIST                       = 1010;
constexpr int32_t FN_CS_REQ_FAVORITE_ADD                     = 1012;
constexpr int32_t FN_CS_REQ_FAVORITE_DEL                     = 1013;
constexpr int32_t FN_CS_REQ_BUY_ITEM                         = 1016;
constexpr int32_t FN_CS_REQ_RECV_GIFT                        = 1017;
constexpr int32_t FN_CS_REQ_GIFT_LIST                        = 1018;
constexpr int32_t FN_CS_REQ_BANK_BALANCE                     = 1023;
constexpr int32_t FN_CS_REQ_BANK_DEPOSIT                     = 1024;
constexpr int32_t FN_CS_REQ_BANK_WITHDRAW                    = 1025;
constexpr int32_t FN_CS_REQ_FREE_CHARGE                      = 1027;
constexpr int32_t FN_CS_REQ_LIKE                             = 1028;
constexpr int32_t FN_CS_REQ_DELETE_PHOTO                     = 1030;
// Saving and loading differ: 2031 has no constant, while loading (1032) has FN_SC_ACK_LOAD_OPTION
// at 2032.
constexpr int32_t FN_CS_REQ_SAVE_OPTION                      = 1031;
constexpr int32_t FN_CS_REQ_LOAD_OPTION                      = 1032;
constexpr int32_t FN_CS_REQ_CHECK_EMAIL                      = 1034;
constexpr int32_t FN_CS_REQ_CHECK_NICK                       = 1035;
// There is no constant at 2036. The nickname change next to it does have one, 2037, so the two
// neighbouring requests cannot share code that expects an answer id.
constexpr int32_t FN_CS_REQ_SAVE_PROFILE                     = 1036;
constexpr int32_t FN_CS_REQ_CHANGE_NICK                      = 1037;
// The prefix is misleading: despite CG this is a social server message, as both its number, within
// 1001 to 1071, and its ClientToSocial row show. Choose the connection by the route, never by the
// prefix, or this request goes to the wrong server.
constexpr int32_t FN_CG_REQ_NOTI                             = 1038;
constexpr int32_t FN_CS_REQ_REVIEW_DONE                      = 1039;
constexpr int32_t FN_CS_REQ_SMS_INVITE                       = 1040;
constexpr int32_t FN_CS_REQ_OPEN_LUCKYDIP                    = 1042;
// No constant exists at 2043, so request + 1000 leads to an id that FindMessage does not know.
constexpr int32_t FN_CS_REQ_LOCATION                         = 1043;
constexpr int32_t FN_CS_REQ_CHECK_PHONE                      = 1046;
// The counterpart by number is FN_SC_ACK_REFRESH (2047). Its name does not mention the reward, so
// a change to either one should look at both.
constexpr int32_t FN_CS_REQ_OFFERWALL_REWARD                 = 1047;
constexpr int32_t FN_CS_REQ_LEVEL_UP                         = 1048;
constexpr int32_t FN_CS_REQ_VISIT_COUNT                      = 1049;
constexpr int32_t FN_CS_REQ_CHANNEL_USER_LIST                = 1051;
constexpr int32_t FN_CS_REQ_FRIEND_LIST                      = 1052;
// Neither this request nor FN_CS_REQ_REPORT_USER (1059) has a constant at its number + 1000; 2053
// and 2059 are both free.
constexpr int32_t FN_CS_REQ_UPDATE_DONE                      = 1053;
constexpr int32_t FN_CS_REQ_WRITE_MEMO                       = 1057;
constexpr int32_t FN_CS_REQ_REPORT_USER                      = 1059;
// The second social request with a CG prefix, after FN_CG_REQ_NOTI. It is also distinct from
// FN_CG_REQ_JOIN_CHANNEL and FN_CG_REQ_JOIN_ROOM, which do go to the game server.
constexpr int32_t FN_CG_REQ_JOIN                             = 1060;
// This and the next two requests, 1061 to 1063, form a run without counterparts: the answers go
// from 2060 straight to 2064.
constexpr int32_t FN_CS_REQ_REGIST_PROFILE                   = 1061;
constexpr int32_t FN_CS_REQ_DEVICE_INFO                      = 1062;
constexpr int32_t FN_CS_REQ_ALLOW_INVITE                     = 1063;
constexpr int32_t FN_CS_REQ_DELETE_MEMO                      = 1064;
constexpr int32_t FN_CS_REQ_JOIN_EVENT                       = 1066;
constexpr int32_t FN_CS_REQ_RANK_MONEY                       = 1067;
constexpr int32_t FN_CS_REQ_RANK_GOOD                        = 1068;
constexpr int32_t FN_CS_REQ_CHECK_ATTEND                     = 1071;

// Social server to client.
constexpr int32_t FN_SC_ACK_VISIT_USER                       = 2001;
constexpr int32_t FN_SC_ACK_GEN_HEART                        = 2002;
constexpr int32_t FN_SC_ACK_PHOTO_LIST                       = 2003;
constexpr int32_t FN_SC_ACK_VIEW_PHOTO                       = 2004;
// The answers skip 2005 and 2007 around this one. Of the matching request numbers only 1005 is in
// use, and 1007 is free on that side too.
constexpr int32_t FN_SC_ACK_MEMO_LIST                        = 2006;
constexpr int32_t FN_SC_ACK_SEND_GIFT                        = 2008;
constexpr int32_t FN_SC_ACK_USE_GIFT                         = 2009;
constexpr int32_t FN_SC_ACK_BADGE_LIST                       = 2010;
constexpr int32_t FN_SC_ACK_FAVORITE_ADD                     = 2012;
constexpr int32_t FN_SC_ACK_FAVORITE_DEL                     = 2013;
constexpr int32_t FN_SC_ACK_BUY_ITEM                         = 2016;
constexpr int32_t FN_SC_ACK_RECV_GIFT                        = 2017;
constexpr int32_t FN_SC_ACK_GIFT_LIST                        = 2018;
constexpr int32_t FN_SC_ACK_BANK_BALANCE                     = 2023;
constexpr int32_t FN_SC_ACK_BANK_DEPOSIT                     = 2024;
constexpr int32_t FN_SC_ACK_BANK_WITHDRAW                    = 2025;
constexpr int32_t FN_SC_ACK_FREE_CHARGE                      = 2027;
// Pairs by number with FN_CS_REQ_LIKE (1028). Nothing in the id tells whether a photo or a user
// was liked.
constexpr int32_t FN_SC_ACK_LIKE                             = 2028;
constexpr int32_t FN_SC_ACK_DELETE_PHOTO                     = 2030;
constexpr int32_t FN_SC_ACK_LOAD_OPTION                      = 2032;
constexpr int32_t FN_SC_ACK_CHECK_EMAIL                      = 2034;
constexpr int32_t FN_SC_ACK_CHECK_NICK                       = 2035;
constexpr int32_t FN_SC_ACK_CHANGE_NICK                      = 2037;
// The answer side of the same prefix exception as 1038: GC in the name, but the row's route is
// SocialToClient. Sorting incoming messages by prefix would assign this one and FN_GC_ACK_JOIN
// (2060) to the game server.
constexpr int32_t FN_GC_ACK_NOTI                             = 2038;
constexpr int32_t FN_SC_ACK_REVIEW_DONE                      = 2039;
constexpr int32_t FN_SC_ACK_SMS_INVITE                       = 2040;
constexpr int32_t FN_SC_ACK_OPEN_LUCKYDIP                    = 2042;
constexpr int32_t FN_SC_ACK_CHECK_PHONE                      = 2046;
// By subtraction this belongs to 1047, since 2047 - 1000 = 1047, although no request in the
// catalogue has REFRESH in its name.
constexpr int32_t FN_SC_ACK_REFRESH                          = 2047;
constexpr int32_t FN_SC_ACK_LEVEL_UP                         = 2048;
constexpr int32_t FN_SC_ACK_VISIT_COUNT                      = 2049;
constexpr int32_t FN_SC_ACK_CHANNEL_USER_LIST                = 2051;
constexpr int32_t FN_SC_ACK_FRIEND_LIST                      = 2052;
constexpr int32_t FN_SC_ACK_WRITE_MEMO                       = 2057;
constexpr int32_t FN_GC_ACK_JOIN                             = 2060;
// Follows 2060 directly because 2061 to 2063 are unused; its request is 1064.
constexpr int32_t FN_SC_ACK_DELETE_MEMO                      = 2064;
constexpr int32_t FN_SC_ACK_JOIN_EVENT                       = 2066;
constexpr int32_t FN_SC_ACK_RANK_MONEY                       = 2067;
constexpr int32_t FN_SC_ACK_RANK_GOOD                        = 2068;
constexpr int32_t FN_SC_ACK_CHECK_ATTEND                     = 2071;

// clang-format on

enum class MessageRoute : uint8_t { ClientToGame, GameToClient, ClientToSocial, SocialToClient };

// One row of the catalogue. The rows below are filled by position, so the order of the three
// fields matters: a new field belongs at the end, where rows that do not mention it get a zero
// value.
struct MessageCatalogueEntry {
    // The lookup key. It has to be unique across all four routes and not just within one, because
    // FindMessage compares nothing else.
    int32_t id;
    // The constant's spelling as a string literal, so it lives as long as the program and needs no
    // freeing. The compiler does not compare it with the id beside it: renaming a constant forces
    // a change of the first column, but a stale string here goes unnoticed and ends up in the
    // logs.
    const char* name;
    // States the direction and the server explicitly, because neither can be read reliably from
    // the name: FN_CG_REQ_JOIN has CG in its name and the route ClientToSocial.
    MessageRoute route;
};

// The whole catalogue in id order within each route.
inline constexpr MessageCatalogueEntry kMessageCatalogue[] = {
    {FN_CG_REQ_LOGIN, "FN_CG_REQ_LOGIN", MessageRoute::ClientToGame},
    {FN_CG_REQ_JOIN_CHANNEL, "FN_CG_REQ_JOIN_CHANNEL", MessageRoute::ClientToGame},
    {FN_CG_REQ_USER_LIST, "FN_CG_REQ_USER_LIST", MessageRoute::ClientToGame},
    {FN_CG_REQ_JOIN_ROOM, "FN_CG_REQ_JOIN_ROOM", MessageRoute::ClientToGame},
    {FN_CG_REQ_GAME_READY, "FN_CG_REQ_GAME_READY", MessageRoute::ClientToGame},
    {FN_CG_REQ_USER_CARD_SELECT, "FN_CG_REQ_USER_CARD_SELECT", MessageRoute::ClientToGame},
    {FN_CG_REQ_SUN_SELECT_CARD_CHOICE, "FN_CG_REQ_SUN_SELECT_CARD_CHOICE", MessageRoute::ClientToGame},
    {FN_CG_REQ_9_SSANG_PI_CHOICE, "FN_CG_REQ_9_SSANG_PI_CHOICE", MessageRoute::ClientToGame},
    {FN_CG_REQ_USER_GO_STOP_CHOICE, "FN_CG_REQ_USER_GO_STOP_CHOICE", MessageRoute::ClientToGame},
    {FN_CG_REQ_USER_PRESIDENT_CHOICE, "FN_CG_REQ_USER_PRESIDENT_CHOICE", MessageRoute::ClientToGame},
    {FN_CG_REQ_SHAKE_CHOICE, "FN_CG_REQ_SHAKE_CHOICE", MessageRoute::ClientToGame},
    {FN_CG_REQ_USER_SAME_CARD_CHOICE, "FN_CG_REQ_USER_SAME_CARD_CHOICE", MessageRoute::ClientToGame},
    {FN_CG_REQ_RESULT_CHOICE, "FN_CG_REQ_RESULT_CHOICE", MessageRoute::ClientToGame},
    {FN_CG_REQ_EXIT_ROOM, "FN_CG_REQ_EXIT_ROOM", MessageRoute::ClientToGame},
    {FN_CG_REQ_EXPIRE_WAIT, "FN_CG_REQ_EXPIRE_WAIT", MessageRoute::ClientToGame},
    {FN_CG_REQ_SOLO_RESULT, "FN_CG_REQ_SOLO_RESULT", MessageRoute::ClientToGame},
    {FN_CG_REQ_EMOTICON, "FN_CG_REQ_EMOTICON", MessageRoute::ClientToGame},
    {FN_CG_REQ_USER_DATA, "FN_CG_REQ_USER_DATA", MessageRoute::ClientToGame},
    {FN_CG_REQ_REJOIN_GAME, "FN_CG_REQ_REJOIN_GAME", MessageRoute::ClientToGame},
    {FN_CG_REQ_SCORE_REPORT, "FN_CG_REQ_SCORE_REPORT", MessageRoute::ClientToGame},
    {FN_CG_REQ_INVITE_GAME, "FN_CG_REQ_INVITE_GAME", MessageRoute::ClientToGame},
    {FN_CG_REQ_INVITE_ANSWER, "FN_CG_REQ_INVITE_ANSWER", MessageRoute::ClientToGame},
    {FN_CG_REQ_INVITE_CANCEL, "FN_CG_REQ_INVITE_CANCEL", MessageRoute::ClientToGame},
    {FN_CG_REQ_USER_STATE, "FN_CG_REQ_USER_STATE", MessageRoute::ClientToGame},
    {FN_CG_REQ_EMOTICON_LIST, "FN_CG_REQ_EMOTICON_LIST", MessageRoute::ClientToGame},
    {FN_CG_REQ_ROULETTE_TICKET, "FN_CG_REQ_ROULETTE_TICKET", MessageRoute::ClientToGame},
    {FN_CG_REQ_ROULETTE, "FN_CG_REQ_ROULETTE", MessageRoute::ClientToGame},
    {FN_CG_REQ_CHANNEL_DEAL, "FN_CG_REQ_CHANNEL_DEAL", MessageRoute::ClientToGame},
    {FN_CG_REQ_BADGE_ITEM, "FN_CG_REQ_BADGE_ITEM", MessageRoute::ClientToGame},
    {FN_CG_REQ_LOWHIGH_CARDS, "FN_CG_REQ_LOWHIGH_CARDS", MessageRoute::ClientToGame},
    {FN_CG_REQ_LOWHIGH_RESULT, "FN_CG_REQ_LOWHIGH_RESULT", MessageRoute::ClientToGame},
    {FN_CG_REQ_LOWHIGH_RETRY, "FN_CG_REQ_LOWHIGH_RETRY", MessageRoute::ClientToGame},
    {FN_CG_REQ_LOWHIGH_START, "FN_CG_REQ_LOWHIGH_START", MessageRoute::ClientToGame},
    {FN_CG_REQ_ROULETTE_TICKET_COUNT, "FN_CG_REQ_ROULETTE_TICKET_COUNT", MessageRoute::ClientToGame},
    {FN_CG_HEARTBEAT, "FN_CG_HEARTBEAT", MessageRoute::ClientToGame},
    {FN_GC_ACK_LOGIN, "FN_GC_ACK_LOGIN", MessageRoute::GameToClient},
    {FN_GC_ACK_JOIN_CHANNEL, "FN_GC_ACK_JOIN_CHANNEL", MessageRoute::GameToClient},
    {FN_GC_ACK_USER_LIST, "FN_GC_ACK_USER_LIST", MessageRoute::GameToClient},
    {FN_GC_BROADCAST_JOIN_ROOM_USER, "FN_GC_BROADCAST_JOIN_ROOM_USER", MessageRoute::GameToClient},
    {FN_GC_BROADCAST_START_GAME, "FN_GC_BROADCAST_START_GAME", MessageRoute::GameToClient},
    {FN_GC_BROADCAST_USER_CARD_SELECT, "FN_GC_BROADCAST_USER_CARD_SELECT", MessageRoute::GameToClient},
    {FN_GC_BROADCAST_SUN_SELECT_CARD_CHOICE, "FN_GC_BROADCAST_SUN_SELECT_CARD_CHOICE", MessageRoute::GameToClient},
    {FN_GC_BROADCAST_9_SSANG_PI_CHOICE, "FN_GC_BROADCAST_9_SSANG_PI_CHOICE", MessageRoute::GameToClient},
    {FN_GC_BROADCAST_USER_GO_STOP_CHOICE, "FN_GC_BROADCAST_USER_GO_STOP_CHOICE", MessageRoute::GameToClient},
    {FN_GC_BROADCAST_USER_PRESIDENT_CHOICE, "FN_GC_BROADCAST_USER_PRESIDENT_CHOICE", MessageRoute::GameToClient},
    {FN_GC_BROADCAST_USER_CARD_SELECT_SHAKE, "FN_GC_BROADCAST_USER_CARD_SELECT_SHAKE", MessageRoute::GameToClient},
    {FN_GC_BROADCAST_USER_SAME_CARD_CHOICE, "FN_GC_BROADCAST_USER_SAME_CARD_CHOICE", MessageRoute::GameToClient},
    {FN_GC_BROADCAST_USER_SELECT_PUSH, "FN_GC_BROADCAST_USER_SELECT_PUSH", MessageRoute::GameToClient},
    {FN_GC_BROADCAST_EXIT_ROOM_USER, "FN_GC_BROADCAST_EXIT_ROOM_USER", MessageRoute::GameToClient},
    {FN_GC_BROADCAST_OTHER_PLAYER_INFO, "FN_GC_BROADCAST_OTHER_PLAYER_INFO", MessageRoute::GameToClient},
    {FN_GC_BROADCAST_MONEY_CHANGE, "FN_GC_BROADCAST_MONEY_CHANGE", MessageRoute::GameToClient},
    {FN_GC_BROADCAST_EMOTICON, "FN_GC_BROADCAST_EMOTICON", MessageRoute::GameToClient},
    {FN_GC_ACK_USER_DATA, "FN_GC_ACK_USER_DATA", MessageRoute::GameToClient},
    {FN_GC_ACK_REJOIN_GAME, "FN_GC_ACK_REJOIN_GAME", MessageRoute::GameToClient},
    {FN_GC_ACK_INVITE_GAME, "FN_GC_ACK_INVITE_GAME", MessageRoute::GameToClient},
    {FN_GC_BROADCAST_INVITE_RESULT, "FN_GC_BROADCAST_INVITE_RESULT", MessageRoute::GameToClient},
    {FN_GC_ACK_USER_STATE, "FN_GC_ACK_USER_STATE", MessageRoute::GameToClient},
    {FN_GC_ACK_EMOTICON_LIST, "FN_GC_ACK_EMOTICON_LIST", MessageRoute::GameToClient},
    {FN_GC_ACK_ROULETTE, "FN_GC_ACK_ROULETTE", MessageRoute::GameToClient},
    {FN_GC_BROADCAST_CHANNEL_DEAL, "FN_GC_BROADCAST_CHANNEL_DEAL", MessageRoute::GameToClient},
    {FN_GC_BROADCAST_RESULT_BONUS, "FN_GC_BROADCAST_RESULT_BONUS", MessageRoute::GameToClient},
    {FN_GC_ACK_LOWHIGH_CARDS, "FN_GC_ACK_LOWHIGH_CARDS", MessageRoute::GameToClient},
    {FN_GC_ACK_LOWHIGH_RESULT, "FN_GC_ACK_LOWHIGH_RESULT", MessageRoute::GameToClient},
    {FN_GC_ACK_LOWHIGH_RETRY, "FN_GC_ACK_LOWHIGH_RETRY", MessageRoute::GameToClient},
    {FN_GC_ACK_LOWHIGH_START, "FN_GC_ACK_LOWHIGH_START", MessageRoute::GameToClient},
    {FN_GC_ACK_ROULETTE_TICKET_COUNT, "FN_GC_ACK_ROULETTE_TICKET_COUNT", MessageRoute::GameToClient},
    {FN_CS_REQ_VISIT_USER, "FN_CS_REQ_VISIT_USER", MessageRoute::ClientToSocial},
    {FN_CS_REQ_GEN_HEART, "FN_CS_REQ_GEN_HEART", MessageRoute::ClientToSocial},
    {FN_CS_REQ_PHOTO_LIST, "FN_CS_REQ_PHOTO_LIST", MessageRoute::ClientToSocial},
    {FN_CS_REQ_VIEW_PHOTO, "FN_CS_REQ_VIEW_PHOTO", MessageRoute::ClientToSocial},
    {FN_CS_REQ_LIKE_PHOTO, "FN_CS_REQ_LIKE_PHOTO", MessageRoute::ClientToSocial},
    {FN_CS_REQ_MEMO_LIST, "FN_CS_REQ_MEMO_LIST", MessageRoute::ClientToSocial},
    {FN_CS_REQ_GIFT_BADGE, "FN_CS_REQ_GIFT_BADGE", MessageRoute::ClientToSocial},
    {FN_CS_REQ_USE_GIFT, "FN_CS_REQ_USE_GIFT", MessageRoute::ClientToSocial},
    {FN_CS_REQ_BADGE_LIST, "FN_CS_REQ_BADGE_LIST", MessageRoute::ClientToSocial},
    {FN_CS_REQ_FAVORITE_ADD, "FN_CS_REQ_FAVORITE_ADD", MessageRoute::ClientToSocial},
    {FN_CS_REQ_FAVORITE_DEL, "FN_CS_REQ_FAVORITE_DEL", MessageRoute::ClientToSocial},
    {FN_CS_REQ_BUY_ITEM, "FN_CS_REQ_BUY_ITEM", MessageRoute::ClientToSocial},
    {FN_CS_REQ_RECV_GIFT, "FN_CS_REQ_RECV_GIFT", MessageRoute::ClientToSocial},
    {FN_CS_REQ_GIFT_LIST, "FN_CS_REQ_GIFT_LIST", MessageRoute::ClientToSocial},
    {FN_CS_REQ_BANK_BALANCE, "FN_CS_REQ_BANK_BALANCE", MessageRoute::ClientToSocial},
    {FN_CS_REQ_BANK_DEPOSIT, "FN_CS_REQ_BANK_DEPOSIT", MessageRoute::ClientToSocial},
    {FN_CS_REQ_BANK_WITHDRAW, "FN_CS_REQ_BANK_WITHDRAW", MessageRoute::ClientToSocial},
    {FN_CS_REQ_FREE_CHARGE, "FN_CS_REQ_FREE_CHARGE", MessageRoute::ClientToSocial},
    {FN_CS_REQ_LIKE, "FN_CS_REQ_LIKE", MessageRoute::ClientToSocial},
    {FN_CS_REQ_DELETE_PHOTO, "FN_CS_REQ_DELETE_PHOTO", MessageRoute::ClientToSocial},
    {FN_CS_REQ_SAVE_OPTION, "FN_CS_REQ_SAVE_OPTION", MessageRoute::ClientToSocial},
    {FN_CS_REQ_LOAD_OPTION, "FN_CS_REQ_LOAD_OPTION", MessageRoute::ClientToSocial},
    {FN_CS_REQ_CHECK_EMAIL, "FN_CS_REQ_CHECK_EMAIL", MessageRoute::ClientToSocial},
    {FN_CS_REQ_CHECK_NICK, "FN_CS_REQ_CHECK_NICK", MessageRoute::ClientToSocial},
    {FN_CS_REQ_SAVE_PROFILE, "FN_CS_REQ_SAVE_PROFILE", MessageRoute::ClientToSocial},
    {FN_CS_REQ_CHANGE_NICK, "FN_CS_REQ_CHANGE_NICK", MessageRoute::ClientToSocial},
    {FN_CG_REQ_NOTI, "FN_CG_REQ_NOTI", MessageRoute::ClientToSocial},
    {FN_CS_REQ_REVIEW_DONE, "FN_CS_REQ_REVIEW_DONE", MessageRoute::ClientToSocial},
    {FN_CS_REQ_SMS_INVITE, "FN_CS_REQ_SMS_INVITE", MessageRoute::ClientToSocial},
    {FN_CS_REQ_OPEN_LUCKYDIP, "FN_CS_REQ_OPEN_LUCKYDIP", MessageRoute::ClientToSocial},
    {FN_CS_REQ_LOCATION, "FN_CS_REQ_LOCATION", MessageRoute::ClientToSocial},
    {FN_CS_REQ_CHECK_PHONE, "FN_CS_REQ_CHECK_PHONE", MessageRoute::ClientToSocial},
    {FN_CS_REQ_OFFERWALL_REWARD, "FN_CS_REQ_OFFERWALL_REWARD", MessageRoute::ClientToSocial},
    {FN_CS_REQ_LEVEL_UP, "FN_CS_REQ_LEVEL_UP", MessageRoute::ClientToSocial},
    {FN_CS_REQ_VISIT_COUNT, "FN_CS_REQ_VISIT_COUNT", MessageRoute::ClientToSocial},
    {FN_CS_REQ_CHANNEL_USER_LIST, "FN_CS_REQ_CHANNEL_USER_LIST", MessageRoute::ClientToSocial},
    {FN_CS_REQ_FRIEND_LIST, "FN_CS_REQ_FRIEND_LIST", MessageRoute::ClientToSocial},
    {FN_CS_REQ_UPDATE_DONE, "FN_CS_REQ_UPDATE_DONE", MessageRoute::ClientToSocial},
    {FN_CS_REQ_WRITE_MEMO, "FN_CS_REQ_WRITE_MEMO", MessageRoute::ClientToSocial},
    {FN_CS_REQ_REPORT_USER, "FN_CS_REQ_REPORT_USER", MessageRoute::ClientToSocial},
    {FN_CG_REQ_JOIN, "FN_CG_REQ_JOIN", MessageRoute::ClientToSocial},
    {FN_CS_REQ_REGIST_PROFILE, "FN_CS_REQ_REGIST_PROFILE", MessageRoute::ClientToSocial},
    {FN_CS_REQ_DEVICE_INFO, "FN_CS_REQ_DEVICE_INFO", MessageRoute::ClientToSocial},
    {FN_CS_REQ_ALLOW_INVITE, "FN_CS_REQ_ALLOW_INVITE", MessageRoute::ClientToSocial},
    {FN_CS_REQ_DELETE_MEMO, "FN_CS_REQ_DELETE_MEMO", MessageRoute::ClientToSocial},
    {FN_CS_REQ_JOIN_EVENT, "FN_CS_REQ_JOIN_EVENT", MessageRoute::ClientToSocial},
    {FN_CS_REQ_RANK_MONEY, "FN_CS_REQ_RANK_MONEY", MessageRoute::ClientToSocial},
    {FN_CS_REQ_RANK_GOOD, "FN_CS_REQ_RANK_GOOD", MessageRoute::ClientToSocial},
    {FN_CS_REQ_CHECK_ATTEND, "FN_CS_REQ_CHECK_ATTEND", MessageRoute::ClientToSocial},
    {FN_SC_ACK_VISIT_USER, "FN_SC_ACK_VISIT_USER", MessageRoute::SocialToClient},
    {FN_SC_ACK_GEN_HEART, "FN_SC_ACK_GEN_HEART", MessageRoute::SocialToClient},
    {FN_SC_ACK_PHOTO_LIST, "FN_SC_ACK_PHOTO_LIST", MessageRoute::SocialToClient},
    {FN_SC_ACK_VIEW_PHOTO, "FN_SC_ACK_VIEW_PHOTO", MessageRoute::SocialToClient},
    {FN_SC_ACK_MEMO_LIST, "FN_SC_ACK_MEMO_LIST", MessageRoute::SocialToClient},
    {FN_SC_ACK_SEND_GIFT, "FN_SC_ACK_SEND_GIFT", MessageRoute::SocialToClient},
    {FN_SC_ACK_USE_GIFT, "FN_SC_ACK_USE_GIFT", MessageRoute::SocialToClient},
    {FN_SC_ACK_BADGE_LIST, "FN_SC_ACK_BADGE_LIST", MessageRoute::SocialToClient},
    {FN_SC_ACK_FAVORITE_ADD, "FN_SC_ACK_FAVORITE_ADD", MessageRoute::SocialToClient},
    {FN_SC_ACK_FAVORITE_DEL, "FN_SC_ACK_FAVORITE_DEL", MessageRoute::SocialToClient},
    {FN_SC_ACK_BUY_ITEM, "FN_SC_ACK_BUY_ITEM", MessageRoute::SocialToClient},
    {FN_SC_ACK_RECV_GIFT, "FN_SC_ACK_RECV_GIFT", MessageRoute::SocialToClient},
    {FN_SC_ACK_GIFT_LIST, "FN_SC_ACK_GIFT_LIST", MessageRoute::SocialToClient},
    {FN_SC_ACK_BANK_BALANCE, "FN_SC_ACK_BANK_BALANCE", MessageRoute::SocialToClient},
    {FN_SC_ACK_BANK_DEPOSIT, "FN_SC_ACK_BANK_DEPOSIT", MessageRoute::SocialToClient},
    {FN_SC_ACK_BANK_WITHDRAW, "FN_SC_ACK_BANK_WITHDRAW", MessageRoute::SocialToClient},
    {FN_SC_ACK_FREE_CHARGE, "FN_SC_ACK_FREE_CHARGE", MessageRoute::SocialToClient},
    {FN_SC_ACK_LIKE, "FN_SC_ACK_LIKE", MessageRoute::SocialToClient},
    {FN_SC_ACK_DELETE_PHOTO, "FN_SC_ACK_DELETE_PHOTO", MessageRoute::SocialToClient},
    {FN_SC_ACK_LOAD_OPTION, "FN_SC_ACK_LOAD_OPTION", MessageRoute::SocialToClient},
    {FN_SC_ACK_CHECK_EMAIL, "FN_SC_ACK_CHECK_EMAIL", MessageRoute::SocialToClient},
    {FN_SC_ACK_CHECK_NICK, "FN_SC_ACK_CHECK_NICK", MessageRoute::SocialToClient},
    {FN_SC_ACK_CHANGE_NICK, "FN_SC_ACK_CHANGE_NICK", MessageRoute::SocialToClient},
    {FN_GC_ACK_NOTI, "FN_GC_ACK_NOTI", MessageRoute::SocialToClient},
    {FN_SC_ACK_REVIEW_DONE, "FN_SC_ACK_REVIEW_DONE", MessageRoute::SocialToClient},
    {FN_SC_ACK_SMS_INVITE, "FN_SC_ACK_SMS_INVITE", MessageRoute::SocialToClient},
    {FN_SC_ACK_OPEN_LUCKYDIP, "FN_SC_ACK_OPEN_LUCKYDIP", MessageRoute::SocialToClient},
    {FN_SC_ACK_CHECK_PHONE, "FN_SC_ACK_CHECK_PHONE", MessageRoute::SocialToClient},
    {FN_SC_ACK_REFRESH, "FN_SC_ACK_REFRESH", MessageRoute::SocialToClient},
    {FN_SC_ACK_LEVEL_UP, "FN_SC_ACK_LEVEL_UP", MessageRoute::SocialToClient},
    {FN_SC_ACK_VISIT_COUNT, "FN_SC_ACK_VISIT_COUNT", MessageRoute::SocialToClient},
    {FN_SC_ACK_CHANNEL_USER_LIST, "FN_SC_ACK_CHANNEL_USER_LIST", MessageRoute::SocialToClient},
    {FN_SC_ACK_FRIEND_LIST, "FN_SC_ACK_FRIEND_LIST", MessageRoute::SocialToClient},
    {FN_SC_ACK_WRITE_MEMO, "FN_SC_ACK_WRITE_MEMO", MessageRoute::SocialToClient},
    {FN_GC_ACK_JOIN, "FN_GC_ACK_JOIN", MessageRoute::SocialToClient},
    {FN_SC_ACK_DELETE_MEMO, "FN_SC_ACK_DELETE_MEMO", MessageRoute::SocialToClient},
    {FN_SC_ACK_JOIN_EVENT, "FN_SC_ACK_JOIN_EVENT", MessageRoute::SocialToClient},
    {FN_SC_ACK_RANK_MONEY, "FN_SC_ACK_RANK_MONEY", MessageRoute::SocialToClient},
    {FN_SC_ACK_RANK_GOOD, "FN_SC_ACK_RANK_GOOD", MessageRoute::SocialToClient},
    {FN_SC_ACK_CHECK_ATTEND, "FN_SC_ACK_CHECK_ATTEND", MessageRoute::SocialToClient},
};

// The catalogue entry of an id, or null for an id no one sends or handles.
constexpr const MessageCatalogueEntry* FindMessage(int32_t id) {
    // A linear scan in which the first match wins, so a second row with the same id would never be
    // reached. Halving the search would not work on this table, since it is sorted only within
    // each route: the ids run 10001 to 15000, then 20001 to 20041, then 1001 to 1071, then 2001 to
    // 2071. Looking up 1001 therefore passes all the game server rows first, and an unknown id
    // costs a full pass. The reference avoids copying rows and lets the function return the
    // address of the table's own row, which stays valid for the whole run.
    for (const MessageCatalogueEntry& entry : kMessageCatalogue)
        if (entry.id == id) return &entry;
    // Reached for holes in the numbering such as 10005 or 20026 as well as for numbers outside the
    // ranges, such as 0 or a negative id. Callers must test for null before reading the entry.
    return nullptr;
}

// The constant's name for logs and test failures; "unknown" for an id outside the catalogue.
constexpr const char* MessageName(int32_t id) {
    // The id may come straight from a received message, so a miss is an ordinary outcome here and
    // not an error.
    const MessageCatalogueEntry* entry = FindMessage(id);
    // The result is never null, so it can be passed to a log format as it is. For example, 15000
    // gives "FN_CG_HEARTBEAT", while 20005 has no row and gives "unknown". The number itself is
    // lost in that second case, so a log line that needs it must print the id too.
    return entry ? entry->name : "unknown";
}
