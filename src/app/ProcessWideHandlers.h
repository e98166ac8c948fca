#pragma once
// Messages that matter to the whole client whatever screen is current. The dispatcher runs
// these before the current screen's OnRecvPacket (which still sees every message):
//   2002  heart generation answer      -> the heart counter
//   2032  stored options               -> g_STR_Option (CSave::RecvLoad)
//   2047  offer-wall reward answer     -> message popup 7 with the credited points
//   2066  sign-up event answer         -> the welcome-gift toast when its first int32 is 1
//   20023 user data                    -> money, gold and free charges into g_STR_MyInfo,
//                                         the heart count into the heart counter
// A body too short for what is read is refused (one log line) and changes nothing.

struct _TPacket;

constexpr const char* WELCOME_GIFT_TOAST =
    "환영합니다! 가입이벤트 선물이 도착했습니다.\n상단의 선물함에서 확인해주세요!";
constexpr float WELCOME_GIFT_TOAST_SECONDS = 10.0f;

void HandleProcessWideMessage(const _TPacket& packet);
