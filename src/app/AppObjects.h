#pragma once
// The process-wide objects of the application shell, created when the library is loaded (in
// this order, after the sockets and the received-message queue) and never destroyed: the
// threads that use them may still run while the process exits.
//   g_MainScene       the root scene                         (app/MainScene.h)
//   g_tInviteGame     the invitation being sent or answered  (app/InviteRecord.h)
//   g_HeartBeat       the heartbeat thread, started here
//   g_SocialSendQueue messages waiting for the social server (app/SocialQueue.h)
class CHeartBeat;

extern CHeartBeat& g_HeartBeat;
