#pragma once
// The invitations the game server has delivered and not yet seen answered. An inviter has at
// most one open invitation (it waits in the invite-only room made for it); an invitee may
// hold several, the newest on its screen. Thread-safe; a leaf lock like the room registry's.
#include <cstdint>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

namespace devserver {

struct Invitation {
    int64_t inviterId = 0;
    int64_t inviteeId = 0;
    int32_t channelId = 0;  // as on the wire
    int channelIndex = 0;
    int64_t roomId = 0;
    int64_t sentAt = 0;
};

class InvitationBook {
public:
    // Records `invitation`; the inviter's earlier one (if any) is returned, no longer open.
    std::optional<Invitation> open(const Invitation& invitation);
    std::optional<Invitation> ofInviter(int64_t inviterId) const;
    // Removes and returns the inviter's open invitation.
    std::optional<Invitation> take(int64_t inviterId);
    // Removes and returns every invitation sent at or before `sentBy`.
    std::vector<Invitation> takeSentBy(int64_t sentBy);
    // Removes and returns every invitation to `inviteeId`.
    std::vector<Invitation> takeFor(int64_t inviteeId);

private:
    mutable std::mutex m_mutex;
    std::unordered_map<int64_t, Invitation> m_byInviter;
};

}  // namespace devserver
