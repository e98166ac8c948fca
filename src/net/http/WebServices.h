#pragma once
// The web services the client calls: base addresses (settings of the build), paths, query keys
// and the file names of photos on the image services. The hosts come from CBuildConfig; only
// what is written here is fixed.
#include <string>

class CBuildConfig;

// Base addresses; ApplyWebAddresses fills them (before it runs they hold the defaults).
extern std::string g_strURLWeb;          // notices, advertisement, banners, terms page
extern std::string g_strURLCms;          // switches, forgotten-account lookup
extern std::string g_strURLGetProfile;   // profile photos, ends in "/"
extern std::string g_strURLGetPhoto;     // album photos and thumbnails, ends in "/"
extern std::string g_strURLImageUpload;  // uploads and deletions
extern std::string g_strURLTerms;        // the terms page ("web.terms_url"); "" for web + WEB_PATH_TERMS

// Sets the base addresses from the settings ("web.url", "cms.url", "image.url", "web.terms_url").
void ApplyWebAddresses(const CBuildConfig& config);

// Paths on the web and CMS servers.
inline constexpr const char* WEB_PATH_NOTICE_LIST = "/noti/noti_img.asp";
inline constexpr const char* WEB_PATH_ADVERTISE = "/end/ad.asp";
inline constexpr const char* WEB_PATH_BANNER = "/noti/banner_new.asp";
inline constexpr const char* WEB_PATH_TERMS = "/clause.asp";
inline constexpr const char* CMS_PATH_ROULETTE_SWITCH = "/user/RouletteTime.asp";
inline constexpr const char* CMS_PATH_INVITE_SWITCH = "/user/InviteMatch.asp";
inline constexpr const char* CMS_PATH_CHECK_PWD = "/user/CheckPwd.asp";
// Fixed path parts of the image services on port 8088 of the server host.
inline constexpr const char* IMAGE_PATH_PROFILE = "/upload/up/upload_profile/";
inline constexpr const char* IMAGE_PATH_PHOTO = "/upload/up/upload_photo/";
inline constexpr const char* IMAGE_PATH_UPLOAD = "/upload/upload.aspx";

// Query keys.
inline constexpr const char* QUERY_BANNER_PHONE = "number";
inline constexpr const char* QUERY_CHECK_PWD_PHONE = "ph";
inline constexpr const char* QUERY_USER_ID = "userid";
inline constexpr const char* QUERY_FUNC = "Func";
inline constexpr const char* QUERY_PHOTO_TYPE = "PhotoType";
inline constexpr const char* QUERY_PHOTO_INDEX = "IDX";

// The texture-cache key of the exit advertisement's image.
inline constexpr const char* ADVERTISE_IMAGE_KEY = "_ADVERTISE_IMAGE";

// Percent-encodes everything but letters, digits and "-._~", so a value cannot change the query.
std::string URLEncode(const std::string& value);

std::string GetNoticeListURL();
std::string GetAdvertiseURL();
std::string GetBannerURL(const std::string& phoneNumber);
std::string GetTermsURL();
std::string GetRouletteSwitchURL();
std::string GetInviteSwitchURL();
std::string GetCheckPwdURL(const std::string& phoneNumber);

// "p_<user>_<n>.png": profile photo n (1, 2 or 3) of a user; also its texture-cache key.
std::string GetProfilePhotoName(long long userId, int n);
std::string GetProfilePhotoURL(long long userId, int n);
// "<user>_<index>.png" and its thumbnail "<user>_<index>_s.png".
std::string GetAlbumPhotoName(long long userId, int index);
std::string GetAlbumThumbName(long long userId, int index);
std::string GetAlbumPhotoURL(long long userId, int index);
std::string GetAlbumThumbURL(long long userId, int index);

// Upload address: photoType 0 is an album photo ("Func=UpPhoto"), 1 to 3 the profile photo of
// that slot ("Func=UpProfile&PhotoType=n"). "" for any other photo type.
std::string GetUploadURL(long long userId, int photoType);
// Deletion of album photo `index`: "?Func=DelPhoto&userid=<user>&IDX=<index>".
std::string GetDeletePhotoURL(long long userId, int index);
