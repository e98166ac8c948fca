#pragma once
// The two seats of the table: 0 is the local player, 1 the other player (or the computer).
// The log-in and the invitation answers fill seat 0, the room's join broadcast seat 1.
#include <cstdint>

namespace mp {
class Texture;
}

struct _STR_UserInRoom {
    int64_t userId = 0;      // 0 when the seat is empty
    char nickname[60] = {};  // UTF-8
    char photoUrl[256] = {};
    int64_t money = 0;                  // 냥
    uint8_t status = 1;                 // 1 left / never seated, 2 seated, 3 playing
    mp::Texture* photoTexture[3] = {};  // profile photos 1..3 once downloaded (the texture cache owns them)
};

extern _STR_UserInRoom g_STR_UserInRoom[2];
