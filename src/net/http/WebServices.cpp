/*
 * Builds the addresses of the web, CMS and image services from shared base strings, fixed paths
 * and query keys. ApplyWebAddresses replaces the bases from the build settings. The getters read
 * them on each call, so an address built earlier keeps the old host. Phone numbers pass through
 * URLEncode, while ids and photo numbers go in as plain decimal text.
 */
#include "net/http/WebServices.h"

#include "engine/base/StringFormat.h"
#include "net/http/BuildConfig.h"

std::string g_strURLWeb = "http://127.0.0.1:8088";
std::string g_strURLCms = "http://127.0.0.1:8088";
std::string g_strURLGetProfile = std::string("http://127.0.0.1:8088") + IMAGE_PATH_PROFILE;
std::string g_strURLGetPhoto = std::string("http://127.0.0.1:8088") + IMAGE_PATH_PHOTO;
std::string g_strURLImageUpload = std::string("http://127.0.0.1:8088") + IMAGE_PATH_UPLOAD;
std::string g_strURLTerms;

void ApplyWebAddresses(const CBuildConfig& config) {
    g_strURLWeb = config.get("web.url");
    g_strURLCms = config.get("cms.url");
    std::string image = config.get("image.url");
    // One setting serves three addresses. The paths already start with "/", so a setting that ends
    // in one gives a double slash.
    g_strURLGetProfile = image + IMAGE_PATH_PROFILE;
    g_strURLGetPhoto = image + IMAGE_PATH_PHOTO;
    g_strURLImageUpload = image + IMAGE_PATH_UPLOAD;
    g_strURLTerms = config.get("web.terms_url");
}

std::string URLEncode(const std::string& value) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (char ch : value) {
        // Unsigned, since a plain char may be negative for bytes from 0x80 up, and c >> 4 would
        // then index before the table.
        const auto c = static_cast<unsigned char>(ch);
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '.' || c == '_' || c == '~';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // High four bits first, then the low four: '+' is 0x2B and becomes "%2B". A multi-byte
            // UTF-8 character is encoded byte by byte.
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string GetNoticeListURL() { return g_strURLWeb + WEB_PATH_NOTICE_LIST; }
std::string GetAdvertiseURL() { return g_strURLWeb + WEB_PATH_ADVERTISE; }
std::string GetBannerURL(const std::string& phoneNumber) {
    return g_strURLWeb + WEB_PATH_BANNER + "?" + QUERY_BANNER_PHONE + "=" + URLEncode(phoneNumber);
}
std::string GetTermsURL() { return g_strURLTerms.empty() ? g_strURLWeb + WEB_PATH_TERMS : g_strURLTerms; }
std::string GetRouletteSwitchURL() { return g_strURLCms + CMS_PATH_ROULETTE_SWITCH; }
std::string GetInviteSwitchURL() { return g_strURLCms + CMS_PATH_INVITE_SWITCH; }
std::string GetCheckPwdURL(const std::string& phoneNumber) {
    return g_strURLCms + CMS_PATH_CHECK_PWD + "?" + QUERY_CHECK_PWD_PHONE + "=" + URLEncode(phoneNumber);
}

// The "p_" keeps the name apart from an album photo of the same user and number: "p_7_1.png"
// against "7_1.png".
std::string GetProfilePhotoName(long long userId, int n) { return mp::formatText("p_%lld_%d.png", userId, n); }
std::string GetProfilePhotoURL(long long userId, int n) { return g_strURLGetProfile + GetProfilePhotoName(userId, n); }
std::string GetAlbumPhotoName(long long userId, int index) { return mp::formatText("%lld_%d.png", userId, index); }
std::string GetAlbumThumbName(long long userId, int index) { return mp::formatText("%lld_%d_s.png", userId, index); }
std::string GetAlbumPhotoURL(long long userId, int index) {
    return g_strURLGetPhoto + GetAlbumPhotoName(userId, index);
}
std::string GetAlbumThumbURL(long long userId, int index) {
    return g_strURLGetPhoto + GetAlbumThumbName(userId, index);
}

// User 7 with type 2 gives an address ending in "?userid=7&Func=UpProfile&PhotoType=2". The common
// start is built first and dropped for an unlisted type, so the caller must test for "".
std::string GetUploadURL(long long userId, int photoType) {
    std::string url = g_strURLImageUpload + "?" + QUERY_USER_ID + "=" + std::to_string(userId) + "&" + QUERY_FUNC + "=";
    if (photoType == 0) return url + "UpPhoto";
    if (photoType >= 1 && photoType <= 3)
        return url + "UpProfile&" + QUERY_PHOTO_TYPE + "=" + std::to_string(photoType);
    return "";
}

std::string GetDeletePhotoURL(long long userId, int index) {
    return g_strURLImageUpload + "?" + QUERY_FUNC + "=DelPhoto&" + QUERY_USER_ID + "=" + std::to_string(userId) + "&" +
           QUERY_PHOTO_INDEX + "=" + std::to_string(index);
}
