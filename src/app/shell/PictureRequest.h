#pragma once
// Pictures asked of the phone's shell (camera or album). A page registers what to do with the
// picture and gets a handle: a number from a counter, never 0 and never an address. The
// shell's answer carries the handle back; the picture's bytes are copied on the shell's
// thread and handed to the main thread, where the completion runs once and is forgotten.
//
// A page has at most one pending request: a new request forgets the page's earlier one, and
// a page forgets its requests when it is destroyed (ForgetPictureRequests in its destructor).
// An answer with an unknown, stale or already answered handle is dropped with a log line.
// Main thread only, except PictureTooLarge.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// What a page does with its picture: the encoded bytes as the shell delivered them.
using PictureCompletion = std::function<void(const std::vector<uint8_t>& picture)>;

// The largest picture taken from the shell; a larger one is refused before it is copied.
constexpr size_t kMaxPictureBytes = 8u * 1024u * 1024u;
inline bool PictureTooLarge(size_t bytes) { return bytes > kMaxPictureBytes; }

// Registers `completion` for `owner` (the requesting page) and returns its handle.
int RequestPicture(const void* owner, PictureCompletion completion);
// Registers the request and asks the shell ("getPicture" with the tool, the kind and the
// handle). Returns the handle.
int AskShellForPicture(const void* owner, int tool, bool kind, PictureCompletion completion);
// Forgets every request of `owner`.
void ForgetPictureRequests(const void* owner);

// The shell's answer for `handle` (main thread): runs the completion once and forgets it.
// False (logged) when no request has this handle.
bool DeliverPicture(int handle, const std::vector<uint8_t>& picture);
// The shell's answer was refused (too large, or no picture at all: `bytes` 0): the request is
// forgotten, with a log line.
void RefusePicture(int handle, size_t bytes);

// How many requests wait (tests).
size_t PendingPictureRequests();
