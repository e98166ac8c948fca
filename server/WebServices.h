#pragma once
// The web services of the development server, all on its one HTTP port: the notice list,
// the exit advertisement, the banners, the gold-roulette and invitation switches, the
// forgotten-account lookup, the terms page, profile photos (a default picture for a player
// who has none) and the pictures the server itself provides under "/images/".
//
// The forgotten-account lookup ("/user/CheckPwd.asp?ph=<phone>") answers with the account's
// e-mail and a freshly generated temporary password (AccountRecovery): a second credential
// that logs in once within 15 minutes; the account's own password stays as it is. Lookups
// past the limits per number and per address get the "no account" answer. The temporary
// password is written to no log.
//
// Picture addresses in the answers are made absolute with the configured base address, never
// with what a request says its host is.
#include <cstdint>
#include <string>
#include <vector>

#include "server/AccountRecovery.h"
#include "server/AccountStore.h"
#include "server/HttpServer.h"

namespace devserver {

struct WebSettings {
    // Where uploaded profile photos are kept ("p_<user>_<n>.png").
    std::string photoFolder;
    // Where clients reach this server's web port ("http://127.0.0.1:8088"): the start of
    // every absolute picture address in the answers.
    std::string baseAddress = "http://127.0.0.1:8088";
};

class WebServices {
public:
    WebServices(AccountStore& accounts, AccountRecovery& recovery, WebSettings settings);

    HttpResponse handle(const HttpRequest& request);

    // The pictures the server provides, PNG-encoded once at start.
    const std::string& defaultProfilePhoto() const { return m_strDefaultPhoto; }
    const std::string& advertisementImage() const { return m_strAdImage; }

private:
    HttpResponse noticeList();
    HttpResponse advertisement();
    HttpResponse banners();
    HttpResponse checkPassword(const HttpRequest& request);
    HttpResponse profilePhoto(const std::string& name);
    HttpResponse serverImage(const std::string& name);
    // An address from the store made absolute: one starting with "/" is on this server.
    std::string absolute(const std::string& address) const;

    AccountStore& m_accounts;
    AccountRecovery& m_recovery;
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
