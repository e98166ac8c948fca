#pragma once
// The photo service of the web server, at "/upload/upload.aspx":
//   POST ?userid=U&Func=UpProfile&PhotoType=N  profile photo N (1..3), stored as "p_U_N.png";
//   POST ?userid=U&Func=UpPhoto                 a new album photo: the next photo index I (a row
//                                               of the album's table), "U_I.png" and its
//                                               thumbnail "U_I_s.png" (larger side 110 pixels);
//   GET  ?Func=DelPhoto&userid=U&IDX=I          removes the files of U's album photo I once the
//                                               social server has deleted it (1030).
// Album photos are served under "/upload/up/upload_photo/" while they are live.
//
// Only the owner uploads or deletes: U must have a live game session from the request's
// address. Every query value is a plain decimal number. The upload's body is the client's
// multipart form (one part, "uploadfile") of at most 4 MB, and its bytes must decode as PNG or
// JPEG; they are stored re-encoded as PNG.
//
//   200 done; 400 a broken query or form, or not an image; 403 no session of U from that
//   address; 404 no such photo; 413 over 4 MB. Nothing is stored or removed on a refusal, and
//   each refusal is one log line.
#include <string>

#include "server/AccountStore.h"
#include "server/EpochClock.h"
#include "server/HttpServer.h"
#include "server/SessionRegistry.h"

namespace devserver {

class PhotoUpload {
public:
    static constexpr size_t kMaxPhotoBytes = 4u * 1024u * 1024u;
    static constexpr int kThumbnailSide = 110;

    PhotoUpload(SessionRegistry& sessions, AccountStore& accounts, std::string photoFolder, EpochClock clock = {});

    // Whether the request is for this service (its path).
    static bool Handles(const HttpRequest& request);
    HttpResponse handle(const HttpRequest& request);

    // The file part of a multipart body as the client sends it ("--B\r\n<headers>\r\n\r\n<bytes>
    // \r\n--B"); false when the form is broken.
    static bool ExtractFilePart(const std::string& body, const std::string& contentType, std::string& bytes);

private:
    HttpResponse upload(const HttpRequest& request, long long userId, const std::string& func);
    HttpResponse deletePhoto(const HttpRequest& request, long long userId);
    HttpResponse albumPhoto(const std::string& name);
    // Whether U has a live game session from the request's address (logs the refusal).
    bool fromOwner(const HttpRequest& request, long long userId, const char* what);

    SessionRegistry& m_sessions;
    AccountStore& m_accounts;
    std::string m_strFolder;
    EpochClock m_clock;
};

}  // namespace devserver
