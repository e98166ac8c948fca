#pragma once
// Bodies of the log-in messages: 10001 (log-in request), 2038 (version and notices answer,
// read field by field), 1062 (device information) and 1053 (client version report). The
// log-in answer 20001 is _tagRetRegistUser (account/UserRecord.h).
#include <cstdint>

// The client version this build reports and compares with the server's.
inline constexpr int32_t g_nGameVersion = 33;

#pragma pack(push, 1)
// 10001.
struct _tagReqLogin {
    char m_szEmail[64];
    char m_szPassword[32];
    int32_t m_iServiceStore;
};
static_assert(sizeof(_tagReqLogin) == 100, "10001 body is 100 bytes");

// 1062.
struct _tagReqDeviceInfo {
    int64_t m_llUserID;
    int32_t m_nPhoneNum;
    char m_szPushID[512];
};
static_assert(sizeof(_tagReqDeviceInfo) == 524, "1062 body is 524 bytes");

// 1053.
struct _tagReqUpdateDone {
    int64_t m_llUserID;
    int32_t m_nVersion;
};
static_assert(sizeof(_tagReqUpdateDone) == 12, "1053 body is 12 bytes");
#pragma pack(pop)

// What the client reads of 2038 (the record is 1172 bytes; the rest is not read).
struct _tagRetCheckNoti {
    int32_t m_iVersion = 0;       // offset 8: the current client version on the server
    uint32_t m_nHeartCount = 0;   // offset 12
    int32_t m_nNextHeartSec = 0;  // offset 16: seconds until the next heart
};
inline constexpr uint32_t NOTI_ANSWER_SIZE = 1172;
