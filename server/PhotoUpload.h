#pragma once
// The photo upload service: "POST /upload/upload.aspx?userid=U&Func=UpProfile&PhotoType=N"
// with the client's multipart form (one part, "uploadfile"). Only the owner uploads: U must
// have a live game session from the request's address. The bytes must decode as PNG or JPEG
// and are stored re-encoded as PNG under "p_U_N.png" in the photo folder, which the profile
// photo address serves at once.
//
//   200 stored; 400 a broken query or form, or not an image; 403 no session of U from that
//   address; 413 over 4 MB. Nothing is stored on a refusal.
#include <string>

#include "server/HttpServer.h"
#include "server/SessionRegistry.h"

namespace devserver {

class PhotoUpload {
public:
    static constexpr size_t kMaxPhotoBytes = 4u * 1024u * 1024u;

    PhotoUpload(SessionRegistry& sessions, std::string photoFolder);

    // Whether the request is for this service (its path).
    static bool Handles(const HttpRequest& request);
    HttpResponse handle(const HttpRequest& request);

    // The file part of a multipart body as the client sends it ("--B\r\n<headers>\r\n\r\n<bytes>
    // \r\n--B"); false when the form is broken.
    static bool ExtractFilePart(const std::string& body, const std::string& contentType, std::string& bytes);

private:
    SessionRegistry& m_sessions;
    std::string m_strFolder;
};

}  // namespace devserver
