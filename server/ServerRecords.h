#pragma once
// The answer records the development server writes that the client reads by offset.
// The log-in answer is the client's own `_tagRetRegistUser`.
#include <cstdint>

#include "app/UserRecord.h"

namespace devserver {

#pragma pack(push, 1)
// 2038, the version and notice answer: the client reads the version, the heart count and the
// seconds until the next heart; the own id goes first, everything else is zero.
struct _tagRetCheckNoti {
    int64_t m_llUserID;
    int32_t m_iVersion;
    uint32_t m_nHeart;
    int32_t m_nHeartSeconds;
    uint8_t m_byUnused[1152];
};

// 20023, the user data answer.
struct UserDataRecord {
    int64_t m_llUserID;
    int64_t m_llMoney;
    int32_t m_iUserCash;  // gold
    int32_t m_nReserved1;
    int32_t m_nExp;
    int32_t m_nReserved2[3];
    int32_t m_nHeart;
    int32_t m_nReserved3;
    int32_t m_nFreeChargeCount;
    int32_t m_nReserved4[4];
};

// 2032, the stored options: a length, then that many bytes of the record.
struct LoadOptionAnswer {
    int32_t m_nLength;
    uint8_t m_byOption[76];
};
#pragma pack(pop)

static_assert(sizeof(_tagRetCheckNoti) == 1172, "2038 body is 1172 bytes");
static_assert(sizeof(UserDataRecord) == 68, "20023 body is 68 bytes");
static_assert(sizeof(LoadOptionAnswer) == 80, "2032 body is 4 + 76 bytes");

// Request body sizes the servers read.
constexpr uint32_t kLoginRequestSize = 100;       // 10001
constexpr uint32_t kOwnIdRequestSize = 8;         // 10023, 1032, 1038
constexpr uint32_t kSaveOptionRequestSize = 84;   // 1031
constexpr uint32_t kUpdateDoneRequestSize = 12;   // 1053
constexpr uint32_t kDeviceInfoRequestSize = 524;  // 1062

// The client's version this server announces in 2038; a higher one sends players to the store.
constexpr int32_t kServerClientVersion = 33;

}  // namespace devserver
