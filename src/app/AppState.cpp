/*
 * Defines the shell's shared switches, atomic where the background watch thread reads them, and
 * maps the shell's store answer to a server code.
 */
#include "app/AppState.h"

std::atomic<bool> g_bAppActive{true};
std::atomic<unsigned> g_nForegroundEntries{0};
bool g_bSleepThrough = false;
bool g_bQuitGame = false;
int32_t g_iServiceStore = 0;
int32_t g_bRecentGameWin = 0;

int32_t MapServiceStore(int shellAnswer) {
    switch (shellAnswer) {
        case 1: return 4;
        case 2: return 2;
        case 4: return 1;
        default: return 0;
    }
}
