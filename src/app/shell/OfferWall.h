#pragma once
// The advertising offer wall's reward. The shell reports the points a player earned; the
// client claims them from the social server (1047: own id, int64 points) and shows
// "%d만냥이 충전되었습니다!" (message popup 7) only when the server answers 2047 with result 1
// and the points it credited. Points reported before the log-in wait until the user id is
// known. Main thread only.
#include <cstddef>

struct _TPacket;

// A reward of `points` from the shell: 0 or less does nothing.
void OnOfferWallPoints(int points);
// Sends the rewards that waited for the log-in, once a user id is known (every frame).
void SendWaitingOfferWallClaims();
// 2047 (process-wide): {int32 result, int32 points credited}; a 4-byte answer carries the
// result only and stands for the oldest claim's points.
void RecvOfferWallAnswer(const _TPacket& packet);

// Rewards not yet claimed (before the log-in) and claims not yet answered.
size_t WaitingOfferWallRewards();
size_t UnansweredOfferWallClaims();
// Forgets both (a new log-in of a test).
void ResetOfferWall();
