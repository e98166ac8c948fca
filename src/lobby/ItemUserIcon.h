#pragma once
// One player of a list: the photo (cached, or the default while it is fetched), the frame,
// the rank icon and one status icon (new photo, new reply, or on-line; none for a suggested
// player). A tap on it calls the callback with the player's record.
#include <functional>

#include "engine/core/Node.h"
#include "lobby/LobbyRecords.h"

namespace mp {
class Sprite;
class Texture;
}  // namespace mp

class CItemUserIcon : public mp::Node {
public:
    static constexpr float SIZE = 120;
    static constexpr float PHOTO_SIDE = 112;
    using Callback = std::function<void(_tagNewUserListInfo& record)>;

    static mp::RefPtr<CItemUserIcon> create(const _tagNewUserListInfo& record, Callback callback);
    CItemUserIcon(const _tagNewUserListInfo& record, Callback callback);
    ~CItemUserIcon() override;
    bool init() override;

    const _tagNewUserListInfo& record() const { return m_tRecord; }

private:
    void showPhoto(mp::Texture* texture);

    _tagNewUserListInfo m_tRecord;
    Callback m_fnCallback;
    mp::Sprite* m_pPhoto = nullptr;
    bool m_bFetched = false;  // the photo in the cache was fetched for this icon
};
