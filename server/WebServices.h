#pragma once
// The web services of the development server, all on its one HTTP port: the notice list,
// the exit advertisement, the banners, the gold-roulette and invitation switches, the
// forgotten-account lookup, the terms page, profile photos (a default picture for a player
// who has none) and the pictures the server itself provides under "/images/".
//
// The forgotten-account lookup ("/user/CheckPwd.asp?ph=<phone>") answers with the account's
// e-mail and a freshly generated temporary password that replaces the stored one: the
// server keeps only password hashes, so it has no old password to give. The temporary
// password is written to no log.
#include <cstdint>
#include <string>
#include <vector>

#include "server/AccountStore.h"
#include "server/HttpServer.h"

namespace devserver {

struct WebSettings {
    // Where uploaded profile photos are kept ("p_<user>_<n>.png").
    std::string photoFolder;
    // Used for absolute picture addresses when a request names no Host.
    std::string fallbackHost = "127.0.0.1:8088";
};

class WebServices {
public:
    WebServices(AccountStore& accounts, WebSettings settings);

    HttpResponse handle(const HttpRequest& request);

    // The pictures the server provides, PNG-encoded once at start.
    const std::string& defaultProfilePhoto() const { return m_strDefaultPhoto; }
    const std::string& advertisementImage() const { return m_strAdImage; }

private:
    HttpResponse noticeList(const HttpRequest& request);
    HttpResponse advertisement(const HttpRequest& request);
    HttpResponse banners();
    HttpResponse checkPassword(const HttpRequest& request);
    HttpResponse profilePhoto(const std::string& name);
    HttpResponse serverImage(const std::string& name);
    // An address from the store made absolute: one starting with "/" is on this server.
    std::string absolute(const HttpRequest& request, const std::string& address) const;

    AccountStore& m_accounts;
    WebSettings m_settings;
    std::string m_strDefaultPhoto;
    std::string m_strAdImage;
    std::string m_strNoticeImage;
};

// Parses "p_<user>_<n>.png" (n = 1..3); false for any other name.
bool ParseProfilePhotoName(const std::string& name, int64_t& userId, int& slot);
// A national phone number of digits only ("01012345678") as the integer the store keeps;
// false for anything else.
bool ParsePhoneNumber(const std::string& text, int64_t& phone);

}  // namespace devserver
