#pragma once
// The web switch for invitations: 1 when the CMS answered "Y" (the lobby fetches it), else 0.
// The settings page shows its invitation row only while it is 1.
#include <cstdint>

extern int32_t g_bInviteEnable;
