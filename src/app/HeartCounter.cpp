/*
 * Keeps the installed counter in one plain pointer, without any locking.
 */
#include "app/HeartCounter.h"

namespace {
IHeartCounter* g_pHeartCounter = nullptr;
}

IHeartCounter* GetHeartCounter() { return g_pHeartCounter; }
void SetHeartCounter(IHeartCounter* counter) { g_pHeartCounter = counter; }
