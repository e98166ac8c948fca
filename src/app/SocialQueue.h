#pragma once
// Messages waiting to be sent to the social server; the root scene sends one per frame.
#include "net/SocialSendQueue.h"

extern C_SocialSendQueue& g_SocialSendQueue;
