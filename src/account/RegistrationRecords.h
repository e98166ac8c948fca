#pragma once
// Bodies of the registration messages on the social connection: the checks 1034/2034 (e-mail),
// 1035/2035 (nickname) and 1046/2046 (phone number), the registration 1060 (answered 2060 with the
// log-in answer's record, account/UserRecord.h) and the first profile 1061, 1036 and 1043.
// Plain packed records: the development server reads the same ones.
#include <cstdint>

#pragma pack(push, 1)
// 1060, zero-filled before it is filled.
struct _tagRegistUserNew2 {
    char m_szEmail[64];     // the verified address
    char m_szPassword[32];  // zero-terminated
    char m_szNickName[32];  // as typed (UTF-8)
    int32_t m_nPhoneNum;    // the phone's number read as a decimal integer (the leading 0 is lost)
    uint8_t m_byReserved[512];
    char m_szModel[64];  // the device model
    int32_t m_iServiceStore;
};
static_assert(sizeof(_tagRegistUserNew2) == 712, "1060 body is 712 bytes");

// 2034, 2035 and 2046: one result, 1 = free (2 from our server: not allowed / malformed).
struct _tagRetCheckEmail {
    int32_t m_nResult;
};
struct _tagRetCheckNickName {
    int32_t m_nResult;
};
static_assert(sizeof(_tagRetCheckEmail) == 4 && sizeof(_tagRetCheckNickName) == 4, "check answers are 4 bytes");

// 1061.
struct _tagReqRegistProfile {
    int64_t m_llUserID;
    int32_t m_iServiceStore;
    int32_t m_nGender;  // 1 male, 2 female
    uint8_t m_byReserved[32];
    char m_szBirth[12];  // "YYYY/00/00"
};
static_assert(sizeof(_tagReqRegistProfile) == 60, "1061 body is 60 bytes");

// 1036.
struct _tagReqSaveProfile {
    int64_t m_llUserID;
    char m_szGreeting[128];  // UTF-8, zero-terminated
};
static_assert(sizeof(_tagReqSaveProfile) == 136, "1036 body is 136 bytes");

// 1043.
struct _tagReqLocation {
    int64_t m_llUserID;
    int32_t m_nLocation;  // region index + 1 (1..11)
};
static_assert(sizeof(_tagReqLocation) == 12, "1043 body is 12 bytes");
#pragma pack(pop)

// The result codes of 2060 (1 registered; the others say why not).
enum E_JOIN_RESULT : int32_t {
    JOIN_OK = 1,
    JOIN_EMAIL_TAKEN = 2,
    JOIN_NICK_TAKEN = 3,
    JOIN_PHONE_TAKEN = 4,
    JOIN_EMAIL_MALFORMED = 5,
    JOIN_NICK_NOT_ALLOWED = 6,
    JOIN_PASSWORD_NOT_ALLOWED = 7,
    JOIN_STORE_FAILED = 8,
};

// The nickname's length as both sides count it: walking the UTF-8 bytes, a byte of 227 or more
// (the lead byte of a three-byte character such as Hangul) counts 2 and advances 3 bytes, any
// other byte counts 1 and advances 1. At most 10.
inline constexpr int NICKNAME_MAX_COUNT = 10;
inline int NicknameCount(const char* text, int byteLength) {
    int count = 0;
    for (int i = 0; i < byteLength;) {
        if (static_cast<unsigned char>(text[i]) >= 227) {
            count += 2;
            i += 3;
        } else {
            count += 1;
            i += 1;
        }
    }
    return count;
}
// A password may not hold a byte of 227 or more (Hangul).
inline bool PasswordHasHangul(const char* text, int byteLength) {
    for (int i = 0; i < byteLength; ++i)
        if (static_cast<unsigned char>(text[i]) >= 227) return true;
    return false;
}
