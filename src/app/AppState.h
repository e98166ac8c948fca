#pragma once
// Process-wide switches of the application shell.
#include <atomic>
#include <cstdint>

// False from entering the background until the return to the foreground. Written by the main
// thread, read by the background watch.
extern std::atomic<bool> g_bAppActive;
// How many times the app came back to the foreground (a background watch started before the
// latest return ends without closing anything).
extern std::atomic<unsigned> g_nForegroundEntries;
// Set by a screen just before it opens another app (store page, camera, mail): the next
// background entry starts no watch. Cleared on the return to the foreground.
extern bool g_bSleepThrough;
// An exit question is on screen.
extern bool g_bQuitGame;
// The app store the build was installed from (sent with log-in and registration).
extern int32_t g_iServiceStore;

// 1 after a won table game, 0 after a lost one (the table writes it, the lobby reads it).
extern int32_t g_bRecentGameWin;

// The store code the servers expect for the shell's "getStore" answer: 1 -> 4, 2 -> 2,
// 4 -> 1; any other answer is 0 (unknown).
int32_t MapServiceStore(int shellAnswer);
