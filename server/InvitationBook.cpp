/*
 * Keeps the open invitations in one map keyed by inviter id, so opening a second one for the same
 * inviter replaces the first. Each method holds the same mutex for its whole body and hands out
 * copies, so no caller keeps a reference into the map. Taking finds and erases under one lock, so
 * of two concurrent takers only one gets a given invitation.
 */
#include "server/InvitationBook.h"

namespace devserver {

std::optional<Invitation> InvitationBook::open(const Invitation& invitation) {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::optional<Invitation> earlier;
    if (auto it = m_byInviter.find(invitation.inviterId); it != m_byInviter.end()) earlier = it->second;
    m_byInviter[invitation.inviterId] = invitation;
    return earlier;
}

std::optional<Invitation> InvitationBook::ofInviter(int64_t inviterId) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_byInviter.find(inviterId);
    if (it == m_byInviter.end()) return std::nullopt;
    return it->second;
}

std::optional<Invitation> InvitationBook::take(int64_t inviterId) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_byInviter.find(inviterId);
    if (it == m_byInviter.end()) return std::nullopt;
    Invitation invitation = it->second;
    m_byInviter.erase(it);
    return invitation;
}

std::vector<Invitation> InvitationBook::takeSentBy(int64_t sentBy) {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<Invitation> taken;
    // The loop advances in its branches because erase already returns the next element; the erased
    // iterator must not be incremented.
    for (auto it = m_byInviter.begin(); it != m_byInviter.end();) {
        if (it->second.sentAt <= sentBy) {
            taken.push_back(it->second);
            it = m_byInviter.erase(it);
        } else {
            ++it;
        }
    }
    return taken;
}

std::vector<Invitation> InvitationBook::takeFor(int64_t inviteeId) {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<Invitation> taken;
    for (auto it = m_byInviter.begin(); it != m_byInviter.end();) {
        if (it->second.inviteeId == inviteeId) {
            taken.push_back(it->second);
            it = m_byInviter.erase(it);
        } else {
            ++it;
        }
    }
    return taken;
}

}  // namespace devserver
