#pragma once
// The settings of the build: server host, web, CMS and image base addresses, customer-service
// contacts and whatever else a deployment names, read from one small text file.
//
// File format (moonpine.conf): one `key = value` per line; blank lines and lines starting with
// '#' are ignored; spaces around key and value are dropped; a later line for the same key wins.
// A line without '=' is logged and skipped. Keys this file does not know are kept for their
// readers (for example the desktop bridge's phone number).
//
// Where it is read from: the file named by the environment variable MOONPINE_CONFIG, otherwise
// "moonpine.conf" in the working folder; with neither, every key has its default, which points
// at the local development server on loopback.
//
// Known keys and defaults:
//   server.host  127.0.0.1              game and social servers
//   server.game_port, server.social_port   18132 and 19131 unless named (the desktop program
//                reads them; a development server on free ports for tests)
//   web.url      http://127.0.0.1:8088  notices, advertisement, banners, terms page
//   cms.url      http://127.0.0.1:8088  switches and the forgotten-account lookup
//   image.url    http://<server.host>:8088   photos, uploads and deletions
//   web.terms_url  <web.url>/clause.asp  the terms page the registration popup shows
//   cs.email     help@moonpine.local    customer-service e-mail address
//   cs.phone     000-0000-0000          customer-service telephone number
//   mail.domain.N, mail.label.N (N 0..6)  the seven mail domains the log-in popup offers and
//                their list labels; by default public web-mail providers ("naver.com",
//                "네이버(naver.com)", ...), see kMailDomainDefaults in BuildConfig.cpp
//   invite.sms_text, invite.kakao_text, invite.store_url   the sentence and store link of the
//                friend page's SMS and KakaoTalk invitations (the KakaoTalk text falls back to the
//                SMS one; defaults in lobby/FriendListPage.cpp)
// Addresses are written without a trailing "/" (one is dropped if present).
#include <map>
#include <string>

class CBuildConfig {
public:
    static CBuildConfig& instance();

    // Reads the file named by MOONPINE_CONFIG or ./moonpine.conf; false when neither exists or
    // the named one cannot be read (the defaults stay in force).
    bool load();
    // Reads settings from `path` on top of the current ones; false when it cannot be read.
    bool loadFile(const std::string& path);
    // Reads settings from text in the file format above.
    void loadText(const std::string& text);
    // Forgets everything read; only the defaults remain.
    void reset();

    // The value for `key`, its default when unset, or "" for an unknown key.
    std::string get(const std::string& key) const;
    // The value as a decimal integer, or `fallback` when unset or not a number.
    int getInt(const std::string& key, int fallback) const;
    bool has(const std::string& key) const { return values_.count(key) != 0; }

    // The file last read, "" when none.
    const std::string& source() const { return source_; }

private:
    std::map<std::string, std::string> values_;
    std::string source_;
};
