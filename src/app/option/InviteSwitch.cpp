/*
 * Defines the invitation switch, which stays off until something sets it to 1.
 */
#include "app/option/InviteSwitch.h"

int32_t g_bInviteEnable = 0;
